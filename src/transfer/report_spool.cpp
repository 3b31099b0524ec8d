#include "transfer/report_spool.h"

#include <QDataStream>
#include <QDir>
#include <algorithm>
#include <stdexcept>

namespace arkistomo {
namespace {

// A row on the file: its length (quint32), then the report's columns in
// order, each as UTF-8 bytes with their length (QDataStream's QByteArray).
QByteArray encoded(const ReportRow& row) {
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    for (const QString& column : REPORT_COLUMNS) {
        const auto cell = row.find(column);
        out << (cell == row.end() ? QByteArray() : cell->second.toUtf8());
    }
    QByteArray framed;
    QDataStream frame(&framed, QIODevice::WriteOnly);
    frame << static_cast<quint32>(payload.size());
    return framed + payload;
}

ReportRow decoded(const QByteArray& payload) {
    QDataStream in(payload);
    ReportRow row;
    for (const QString& column : REPORT_COLUMNS) {
        QByteArray cell;
        in >> cell;
        if (!cell.isEmpty()) row.emplace(column, QString::fromUtf8(cell));
    }
    if (in.status() != QDataStream::Ok) throw std::runtime_error("report rows damaged");
    return row;
}

// Reads an unbuffered file in large pieces: a row's two small reads would
// otherwise be two system calls each, twice per report.
class PieceReader {
public:
    explicit PieceReader(QFile& file) : file_(file) {}

    /// The next `count` bytes; fewer at the end of the file or on an error.
    QByteArray take(qsizetype count) {
        while (buffer_.size() - at_ < count) {
            const QByteArray more = file_.read(std::max<qint64>(PIECE, count));
            if (more.isEmpty()) break;
            buffer_ = buffer_.mid(at_) + more;
            at_ = 0;
        }
        const QByteArray bytes = buffer_.mid(at_, count);
        at_ += bytes.size();
        return bytes;
    }

private:
    static constexpr qint64 PIECE = 1 << 20;
    QFile& file_;
    QByteArray buffer_;
    qsizetype at_ = 0;
};

}  // namespace

ReportSpool::ReportSpool(std::size_t keep_in_memory)
    : file_(QDir(QDir::tempPath()).filePath(QStringLiteral("arkistomo_rivit_XXXXXX"))),
      keep_in_memory_(keep_in_memory) {}

void ReportSpool::push_back(const ReportRow& row) {
    if (!spooling_) {
        if (head_.size() < keep_in_memory_) {
            head_.push_back(row);
            return;
        }
        start_spooling();
    }
    // Once a row is in memory the later ones must follow it there, or the
    // reports would list them out of order.
    if (head_.empty() && memory_.empty() && file_usable_ && write_to_file(encoded(row))) {
        ++file_rows_;
        return;
    }
    memory_.push_back(row);
}

// The rows kept so far go to the file in one write; if they cannot, they
// stay where they are and the later rows follow them in memory.
void ReportSpool::start_spooling() {
    spooling_ = true;
    if (head_.empty()) return;
    QByteArray bytes;
    for (const ReportRow& row : head_) bytes += encoded(row);
    if (!write_to_file(bytes)) return;
    file_rows_ = head_.size();
    head_ = {};
}

// Unbuffered, so that a failed write is known at once and the file never
// ends in half a row that a later buffer flush would have lost.
bool ReportSpool::write_to_file(const QByteArray& bytes) {
    // QTemporaryFile hides the open with flags; QFile's is the same one.
    QFile& file = file_;
    if (!file_.isOpen() && !file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        file_usable_ = false;
        return false;
    }
    const qint64 start = file_.pos();
    if (file_.write(bytes) == bytes.size()) return true;
    file_.resize(start);
    file_.seek(start);
    file_usable_ = false;
    return false;
}

void ReportSpool::for_each(const RowVisitor& visit) const {
    if (file_rows_ > 0) read_file(visit);
    for (const ReportRow& row : head_) visit(row);
    for (const ReportRow& row : memory_) visit(row);
}

void ReportSpool::read_file(const RowVisitor& visit) const {
    const qint64 end = file_.pos();
    if (!file_.seek(0)) throw std::runtime_error(file_.errorString().toStdString());
    PieceReader reader(file_);
    for (std::size_t i = 0; i < file_rows_; ++i) {
        const QByteArray head = reader.take(sizeof(quint32));
        QDataStream length_in(head);
        quint32 length = 0;
        length_in >> length;
        const QByteArray payload = reader.take(length);
        if (head.size() != sizeof(quint32) || payload.size() != static_cast<qsizetype>(length))
            throw std::runtime_error(
                QStringLiteral("%1: %2").arg(file_.fileName(), file_.errorString()).toStdString());
        visit(decoded(payload));
    }
    file_.seek(end);  // rows added later go after these
}

}  // namespace arkistomo
