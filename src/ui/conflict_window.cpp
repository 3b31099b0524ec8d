/*
 * Shows the result of a finished target conflict check: a bold counts line, a note, a four-column
 * table of findings and a row of buttons. fill_sections orders the findings by kind_rank and
 * splits them into a section of clashes and a section of identical copies; add_section writes each
 * section as a heading row with child rows. The three naming buttons go through close_then, so the
 * window is closed before the chosen change runs. The report button exists only when the result
 * carries a report path, and it leaves the window open.
 */
#include "ui/conflict_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "catalogue/formatting.h"
#include "tools/tool_texts.h"
#include "ui/styles.h"
#include "ui/tool_window.h"
#include "ui/widget_factory.h"

namespace arkistomo {

namespace {

// The clashes that need the user's choice first, the kinds in the order
// of their weight; identical copies, which the safe choice skips, last.
int kind_rank(const QString& kind) {
    // Ranks: different 0, compare failed 1, source collision 2, any other kind 3, identical 4. An
    // unknown kind therefore stays among the clashes, ahead of the identical copies.
    if (kind == CONFLICT_DIFFERENT) return 0;
    if (kind == CONFLICT_COMPARE_FAILED) return 1;
    if (kind == CONFLICT_SOURCE_COLLISION) return 2;
    if (kind == CONFLICT_IDENTICAL) return 4;
    return 3;
}

void add_section(QTreeWidget* table, const QString& title,
                 const std::vector<const TargetConflict*>& items, bool expanded) {
    // An empty group gets no heading at all, so the table never shows a section counting zero.
    if (items.empty()) return;
    // The title's %1 takes the formatted count of the group's findings, so ten clashes give a
    // heading ending in the number ten.
    auto* section = new QTreeWidgetItem(
        table, {title.arg(format_number(static_cast<std::int64_t>(items.size())))});
    // The heading row spans all four columns instead of filling only the "Tyyppi" cell.
    section->setFirstColumnSpanned(true);
    for (const TargetConflict* item : items)
        new QTreeWidgetItem(section, {item->kind, item->source, item->target, item->detail});
    section->setExpanded(expanded);
}

// Thirty harmless identical copies must not hide the ten name clashes
// that matter: the two stand apart, the clashes first and open, the copies
// closed unless they are all there is.
void fill_sections(QTreeWidget* table, const std::vector<TargetConflict>& items) {
    std::vector<const TargetConflict*> sorted;
    for (const TargetConflict& item : items) sorted.push_back(&item);
    // A stable sort keeps the result's own order among findings of the same kind.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TargetConflict* a, const TargetConflict* b) {
                         return kind_rank(a->kind) < kind_rank(b->kind);
                     });
    // Identical copies rank last, so after the sort every identical finding lies at or after the
    // first one. If there are none, this is end() and every finding counts as a clash.
    const auto identical =
        std::find_if(sorted.begin(), sorted.end(),
                     [](const TargetConflict* item) { return item->kind == CONFLICT_IDENTICAL; });
    const std::vector<const TargetConflict*> clashes(sorted.begin(), identical);
    add_section(table, QStringLiteral("Nimiristiriidat, jotka vaativat valinnan: %1"), clashes,
                true);
    // With 10 clashes and 30 copies, the clashes open and the copies stay closed. With 0 clashes
    // and 30 copies, the first section is skipped and the copies open.
    add_section(table, QStringLiteral("Identtiset kopiot jo kohteessa: %1"),
                std::vector<const TargetConflict*>(identical, sorted.end()), clashes.empty());
}

}  // namespace

ConflictWindow::ConflictWindow(const ConflictResult& result, ConflictWindowActions actions,
                               QWidget* parent)
    : QDialog(parent), actions_(std::move(actions)) {
    prepare_tool_window(this, QStringLiteral("Kohderistiriidat ennen järjestelyä"), 1140, 650,
                        "conflict_window");
    auto* column = new QVBoxLayout(this);

    QLabel* counts = make_label(conflict_counts_line(result), nullptr, "conflict_counts_label");
    QFont bold(QStringLiteral("Segoe UI"), 10, QFont::Bold);
    counts->setFont(bold);
    // The window-wide style sheet sets label fonts; this one is its own.
    counts->setStyleSheet(
        QStringLiteral("font-family: \"Segoe UI\"; font-size: 10pt; font-weight: bold;"));
    column->addWidget(counts);
    column->addWidget(make_wrapping_label(
        QStringLiteral("Tarkistus ei muuttanut tiedostoja. Valitse tarvittaessa toimintatapa alla "
                       "ja tee uusi esikatselu ennen järjestelyä."),
        role::MUTED, "conflict_note_label"));

    QTreeWidget* table =
        make_result_tree({QStringLiteral("Tyyppi"), QStringLiteral("Lähdetiedosto"),
                          QStringLiteral("Kohde"), QStringLiteral("Lisätieto")},
                         {260, 300, 360, 320}, "conflict_table", false);
    // The sections are filled before the table is placed in the layout.
    fill_sections(table, result.items);
    column->addWidget(table, 1);

    auto* buttons = new QHBoxLayout;
    QPushButton* safe =
        make_button(QStringLiteral("Turvallinen: ohita identtiset"), "use_safe_button", role::PRIMARY);
    QPushButton* preserve =
        make_button(QStringLiteral("Säilytä eri samannimiset numeroimalla"), "preserve_button");
    QPushButton* add_date = make_button(QStringLiteral("Lisää päivä kohdenimeen"), "add_date_button");
    connect(safe, &QPushButton::clicked, this, [this] { close_then(actions_.use_safe); });
    connect(preserve, &QPushButton::clicked, this, [this] { close_then(actions_.preserve); });
    connect(add_date, &QPushButton::clicked, this, [this] { close_then(actions_.add_date); });
    buttons->addWidget(safe);
    buttons->addWidget(preserve);
    buttons->addWidget(add_date);
    buttons->addStretch(1);
    // The path is copied into the lambda, so the button does not depend on `result`, which is only
    // a reference held during construction.
    if (result.html_report_path) {
        QPushButton* report = make_button(QStringLiteral("Avaa HTML-raportti"), "open_report_button");
        const QString path = *result.html_report_path;
        connect(report, &QPushButton::clicked, this, [this, path] {
            // A missing open_path makes the button do nothing, and the window stays open either
            // way.
            if (actions_.open_path) actions_.open_path(path);
        });
        buttons->addWidget(report);
    }
    QPushButton* close_button = make_button(QStringLiteral("Sulje"), "close_button");
    // Plain closing runs none of the three changes.
    connect(close_button, &QPushButton::clicked, this, &QDialog::close);
    buttons->addWidget(close_button);
    column->addLayout(buttons);
}

void ConflictWindow::close_then(const std::function<void()>& action) {
    // The window deletes itself on closing; the action is kept by value.
    const std::function<void()> keep = action;
    close();
    // An empty action only closes the window.
    if (keep) keep();
}

}  // namespace arkistomo
