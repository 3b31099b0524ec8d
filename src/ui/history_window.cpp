/*
 * Lists the run history entries of one destination in a five-column table and offers opening a
 * run's report or restoring a move run. history_row turns each stored JSON entry into row cells:
 * the run type, the counts, and a status. That status prefers undo progress read from the run's
 * move manifest over the stored cancelled flag. The window adds one top-level row per entry in the
 * given order, so a row index maps straight back to its entry. Both buttons act on the single
 * selected row and hand the work to the HistoryActions callbacks.
 */
#include "ui/history_window.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "storage/json_values.h"
#include "transfer/move_manifest.h"
#include "ui/dialogs.h"
#include "ui/styles.h"
#include "ui/widget_factory.h"

namespace arkistomo {

namespace {

struct Column {
    const char* heading;
    int width;
};

// The column order must match the cells history_row returns: time, type, result, status, source.
constexpr Column COLUMNS[] = {
    {"Aika", 160}, {"Toiminto", 115}, {"Tulos", 270}, {"Tila", 130}, {"Lähdekansio", 470}};

// True only when the key exists and holds a JSON boolean true; a missing key, a string or a number
// gives false.
bool flag(const nlohmann::ordered_json& entry, const char* key) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_boolean() && it->get<bool>();
}

// A stored count written plainly, 0 when it is missing.
QString count(const nlohmann::ordered_json& entry, const char* key) {
    return json_member_text(entry, key, QStringLiteral("0"));
}

// Whether the run's move has been put back since, read from its manifest
// (the history entry itself is written once, when the run ends). Empty
// when nothing was undone or the manifest cannot be read.
QString undo_status(const nlohmann::ordered_json& entry) {
    const QString path = json_member_text(entry, "move_manifest");
    // A missing manifest path or file gives the empty status, so the caller falls back to the
    // stored outcome.
    if (path.isEmpty() || !QFileInfo(path).isFile()) return QString();
    try {
        const nlohmann::ordered_json manifest = read_move_manifest(path);
        const auto entries = manifest.find("entries");
        if (entries == manifest.end() || !entries->is_array() || entries->empty()) return QString();
        // With 10 entries and 4 pending the run is partly undone; with 0 pending it is fully
        // undone; with all 10 pending it shows its stored outcome.
        const std::size_t pending = pending_manifest_entries(manifest).size();
        if (pending == 0) return QStringLiteral("Kumottu");
        if (pending < entries->size()) return QStringLiteral("Osittain kumottu");
    } catch (...) {
        // An unreadable manifest says nothing about an undo.
    }
    return QString();
}

}  // namespace

QStringList history_row(const nlohmann::ordered_json& entry) {
    // A test run is labelled as a test whatever its mode; otherwise only the mode "move" counts as
    // a move, and any other or missing mode counts as copying.
    const QString type = flag(entry, "test_run")                        ? QStringLiteral("Testi")
                         : json_member_text(entry, "mode") == "move" ? QStringLiteral("Siirto")
                                                                         : QStringLiteral("Kopiointi");
    QString status = undo_status(entry);
    // An undo status takes the place of the cancelled or finished label.
    if (status.isEmpty())
        status = flag(entry, "cancelled") ? QStringLiteral("Keskeytetty") : QStringLiteral("Valmis");
    // The T between date and time in the timestamp is replaced by a space; counts missing from the
    // entry show as 0.
    return {json_member_text(entry, "timestamp").replace(QLatin1Char('T'), QLatin1Char(' ')), type,
            QStringLiteral("Kopioitu %1 | Siirretty %2 | Ohitettu %3 | Virheitä %4")
                .arg(count(entry, "copied"), count(entry, "moved"), count(entry, "skipped"),
                     count(entry, "errors")),
            status, json_member_text(entry, "source")};
}

HistoryWindow::HistoryWindow(std::vector<nlohmann::ordered_json> entries, QString destination,
                             Dialogs& dialogs, HistoryActions actions, QWidget* parent)
    : QWidget(parent, Qt::Window),
      entries_(std::move(entries)),
      destination_(std::move(destination)),
      dialogs_(dialogs),
      actions_(std::move(actions)) {
    setObjectName(QStringLiteral("history_window"));
    setWindowTitle(QStringLiteral("Ajohistoria"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1180, 620);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QLabel* intro = make_label(
        QStringLiteral(
            "Ajohistoria tallennetaan paikallisesti kohdekansion Arkistomo_raportit-kansioon."),
        nullptr, "history_intro_label");
    intro->setContentsMargins(12, 12, 12, 7);
    layout->addWidget(intro);

    table_ = new QTreeWidget;
    table_->setObjectName(QStringLiteral("history_table"));
    // Rows have no children, so the root decoration is hidden; single selection lets
    // selected_entry look only at the first selected item.
    table_->setRootIsDecorated(false);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QStringList headings;
    for (const Column& column : COLUMNS) headings << QString::fromUtf8(column.heading);
    table_->setHeaderLabels(headings);
    for (int i = 0; i < static_cast<int>(std::size(COLUMNS)); ++i)
        table_->setColumnWidth(i, COLUMNS[i].width);
    for (const auto& entry : entries_) new QTreeWidgetItem(table_, history_row(entry));
    auto* frame = new QWidget;
    auto* frame_layout = new QVBoxLayout(frame);
    frame_layout->setContentsMargins(12, 0, 12, 10);
    frame_layout->addWidget(table_);
    layout->addWidget(frame, 1);

    open_report_ = make_button(QStringLiteral("Avaa raportti"), "history_open_report_button");
    restore_ = make_button(QStringLiteral("Palauta valittu siirto"), "history_restore_button",
                           role::WARNING);
    close_ = make_button(QStringLiteral("Sulje"), "history_close_button");
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(12, 0, 12, 12);
    row->setSpacing(8);
    row->addWidget(open_report_);
    row->addWidget(restore_);
    row->addStretch(1);
    row->addWidget(close_);
    layout->addWidget(buttons);

    connect(open_report_, &QPushButton::clicked, this, &HistoryWindow::open_selected_report);
    connect(restore_, &QPushButton::clicked, this, &HistoryWindow::restore_selected_move);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
}

const nlohmann::ordered_json* HistoryWindow::selected_entry() const {
    const QList<QTreeWidgetItem*> selected = table_->selectedItems();
    if (selected.isEmpty()) return nullptr;
    // The bounds check returns null rather than reading past entries_ when the table holds more
    // rows than entries.
    const int row = table_->indexOfTopLevelItem(selected.front());
    return row >= 0 && row < static_cast<int>(entries_.size()) ? &entries_[row] : nullptr;
}

void HistoryWindow::open_selected_report() {
    const nlohmann::ordered_json* entry = selected_entry();
    if (!entry) {
        dialogs_.information(QStringLiteral("Valitse ensin ajo."));
        return;
    }
    // The HTML report is preferred; the CSV path is used only when the HTML path is empty, not
    // when the HTML file is gone.
    QString report = json_member_text(*entry, "html_report");
    if (report.isEmpty()) report = json_member_text(*entry, "csv_report");
    if (report.isEmpty() || !QFileInfo(report).isFile()) {
        dialogs_.warning(QStringLiteral("Raporttia ei löytynyt."));
        return;
    }
    actions_.open_path(report);
}

void HistoryWindow::restore_selected_move() {
    const nlohmann::ordered_json* entry = selected_entry();
    if (!entry) {
        dialogs_.information(QStringLiteral("Valitse ensin siirtoajo."));
        return;
    }
    const QString manifest = json_member_text(*entry, "move_manifest");
    // Runs with no manifest path, or whose manifest file no longer exists, are refused here before
    // the restore callback is reached.
    if (manifest.isEmpty() || !QFileInfo(manifest).isFile()) {
        dialogs_.information(
            QStringLiteral("Valitulla ajolla ei ole palautettavaa siirtoraporttia."));
        return;
    }
    // The window closes after handing over the restore; its rows were read when it opened and
    // would not show the new undo status.
    actions_.restore(destination_, manifest);
    close();
}

}  // namespace arkistomo
