#include "transfer/report_spool.h"

#include <QDataStream>
#include <QDir>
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

}  // namespace

ReportSpool::ReportSpool()
    : file_(QDir(QDir::tempPath()).filePath(QStringLiteral("arkistomo_rivit_XXXXXX"))) {}

void ReportSpool::push_back(const ReportRow& row) {
    // Once a row is in memory the later ones must follow it there, or the
    // reports would list them out of order.
    if (memory_.empty() && file_usable_ && write_to_file(encoded(row))) {
        ++file_rows_;
        return;
    }
    memory_.push_back(row);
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
    for (const ReportRow& row : memory_) visit(row);
}

void ReportSpool::read_file(const RowVisitor& visit) const {
    const qint64 end = file_.pos();
    if (!file_.seek(0)) throw std::runtime_error(file_.errorString().toStdString());
    for (std::size_t i = 0; i < file_rows_; ++i) {
        const QByteArray head = file_.read(sizeof(quint32));
        QDataStream length_in(head);
        quint32 length = 0;
        length_in >> length;
        const QByteArray payload = file_.read(length);
        if (head.size() != sizeof(quint32) || payload.size() != static_cast<qsizetype>(length))
            throw std::runtime_error(
                QStringLiteral("%1: %2").arg(file_.fileName(), file_.errorString()).toStdString());
        visit(decoded(payload));
    }
    file_.seek(end);  // rows added later go after these
}

}  // namespace arkistomo
