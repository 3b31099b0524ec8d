// Hashes a 1 GiB file (warm cache) with sha256_file, `openssl dgst -sha256`
// and `sha256sum` in the same run and prints the time ratios against both.
//
// Usage: sha256_bench [size in MiB, default 1024] [rounds, default 3]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

#include "planning/file_hash.h"

namespace {

// Writes `mib` blocks of 1 MiB from a fixed seed, so each run hashes the same bytes. It returns
// false if the file cannot be opened or a write comes up short.
bool write_random_file(const QString& path, qint64 mib) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    QRandomGenerator rng(20240623);
    for (qint64 i = 0; i < mib; ++i) {
        // fillRange counts 32-bit words, so the 1 048 576-byte block takes 262 144 of them.
        rng.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        if (file.write(block) != block.size()) return false;
    }
    return true;
}

/// Runs the program without a shell and gives the first word of its output.
QString external_digest(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // Waits with no time limit. A program that fails to run or exits non-zero gives an empty
    // digest, which cannot match the others.
    if (!process.waitForFinished(-1) || process.exitCode() != 0) return {};
    QString out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    // openssl prints "SHA2-256(path)= hex", sha256sum prints "hex  path".
    if (out.contains(QStringLiteral("= "))) return out.section(QStringLiteral("= "), -1);
    // For sha256sum the digest is the text before the first space.
    return out.section(u' ', 0, 0);
}

struct Contender {
    const char* name;
    std::function<QString()> hash;
    // Starting at the largest double lets the first round's time win the first std::min.
    double best_seconds = std::numeric_limits<double>::max();
    QString digest;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? QString(argv[1]).toLongLong() : 1024;
    const int rounds = argc > 2 ? QString(argv[2]).toInt() : 3;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    if (!dir.isValid() || !write_random_file(path, mib)) {
        std::fprintf(stderr, "cannot write the test file\n");
        return 1;
    }
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    const QString sha256sum = QStandardPaths::findExecutable(QStringLiteral("sha256sum"));
    if (openssl.isEmpty() || sha256sum.isEmpty()) {
        std::fprintf(stderr, "openssl and sha256sum must be on the search path\n");
        return 1;
    }
    Contender contenders[] = {
        {"sha256_file", [&] { return arkistomo::sha256_file(path); }},
        {"openssl dgst -sha256",
         [&] {
             return external_digest(openssl, {"dgst", "-sha256", path});
         }},
        {"sha256sum", [&] { return external_digest(sha256sum, {path}); }},
    };
    // This untimed run puts the file's pages in the cache before any timing, and its digest is
    // thrown away.
    contenders[0].hash();  // warm the page cache
    for (int round = 0; round < rounds; ++round) {
        for (Contender& c : contenders) {
            QElapsedTimer timer;
            timer.start();
            c.digest = c.hash();
            // Only the fastest round is kept, while the digest is the one from the last round.
            c.best_seconds = std::min(c.best_seconds, timer.nsecsElapsed() / 1e9);
        }
    }
    std::printf("file: %lld MiB, best of %d rounds, warm cache\n", static_cast<long long>(mib),
                rounds);
    for (const Contender& c : contenders) {
        // Throughput is the file size over the best time, so 1024 MiB in 0.5 s prints 2048.0
        // MiB/s.
        std::printf("%-22s %7.3f s  %7.1f MiB/s  %s\n", c.name, c.best_seconds,
                    mib / c.best_seconds, qPrintable(c.digest));
    }
    bool agree = contenders[0].digest == contenders[1].digest &&
                 contenders[0].digest == contenders[2].digest;
    // Below 1 means sha256_file was faster, so 0.8 s against 1.0 s prints 0.800.
    std::printf("ratio sha256_file / openssl dgst: %.3f\n",
                contenders[0].best_seconds / contenders[1].best_seconds);
    std::printf("ratio sha256_file / sha256sum:    %.3f\n",
                contenders[0].best_seconds / contenders[2].best_seconds);
    std::printf("digests %s\n", agree ? "agree" : "DIFFER");
    // Exit 2 means the digests differ, keeping it apart from exit 1, which comes from a missing
    // tool or test file.
    return agree ? 0 : 2;
}
