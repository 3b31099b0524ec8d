#include "ui/similar_window.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "catalogue/formatting.h"
#include "tools/average_hash.h"
#include "tools/tool_texts.h"
#include "ui/styles.h"
#include "ui/tool_window.h"
#include "ui/widget_factory.h"

namespace arkistomo {

namespace {

// Which images could not be analysed, one path a line, to be copied or
// looked up; a few lines high, scrolling when there are more.
QPlainTextEdit* failure_list(const QStringList& failures) {
    auto* list = new QPlainTextEdit(failures.join(QLatin1Char('\n')));
    list->setObjectName(QStringLiteral("similar_failures_list"));
    list->setReadOnly(true);
    list->setLineWrapMode(QPlainTextEdit::NoWrap);
    list->setMaximumHeight(list->fontMetrics().lineSpacing() * 5 + 12);
    return list;
}

}  // namespace

SimilarWindow::SimilarWindow(const std::vector<SimilarGroup>& groups, const QStringList& failures,
                             std::function<void(const QString&)> open_path, QWidget* parent)
    : QDialog(parent), open_path_(std::move(open_path)) {
    prepare_tool_window(this, QStringLiteral("Mahdollisesti lähes samat kuvat"), 1180, 650,
                        "similar_window");
    auto* column = new QVBoxLayout(this);
    QLabel* found = make_wrapping_label(similar_found_line(static_cast<int>(groups.size())), nullptr,
                                        "similar_found_label");
    found->setMaximumWidth(1120);
    column->addWidget(found);
    if (!failures.isEmpty()) {
        column->addWidget(make_label(similar_failures_line(static_cast<int>(failures.size())),
                                     role::MUTED, "similar_failures_label"));
        column->addWidget(failure_list(failures));
    }

    tree_ = make_result_tree({QStringLiteral("Ryhmä / tiedosto"), QStringLiteral("Polku"),
                              QStringLiteral("Päivämäärä"), QStringLiteral("Laite"),
                              QStringLiteral("Kuvajälki")},
                             {210, 590, 130, 170, 110}, "similar_tree", false);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const SimilarGroup& group = groups[g];
        auto* top = new QTreeWidgetItem(
            tree_, {similar_group_title(static_cast<int>(g) + 1, static_cast<int>(group.size())),
                    QString(), QString(), QString(), QString()});
        for (const SimilarMember& member : group) {
            const MediaRecord& record = *member.record;
            new QTreeWidgetItem(top, {QFileInfo(member.path).fileName(), member.path,
                                      format_record_date(record), record.device_name,
                                      similar_distance_text(
                                          hamming_distance(member.hash, group.front().hash))});
        }
    }
    expand_groups_if_few(tree_);
    // Queued: a row selected from code is marked selected only after the
    // selection signal has been sent, so the change is made once that is over.
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &SimilarWindow::select_files_of_groups,
            Qt::QueuedConnection);
    column->addWidget(tree_, 1);

    auto* buttons = new QHBoxLayout;
    QPushButton* open = make_button(QStringLiteral("Avaa valittu tiedosto"), "open_selected_button");
    connect(open, &QPushButton::clicked, this, &SimilarWindow::open_selected);
    buttons->addWidget(open);
    buttons->addStretch(1);
    QPushButton* close_button = make_button(QStringLiteral("Sulje"), "close_button");
    connect(close_button, &QPushButton::clicked, this, &QDialog::close);
    buttons->addWidget(close_button);
    column->addLayout(buttons);
}

void SimilarWindow::select_files_of_groups() {
    // A group row stands for its first file, which is what the buttons act
    // on; the group opens so that the selected file is seen.
    for (QTreeWidgetItem* item : tree_->selectedItems()) {
        if (item->parent() || item->childCount() == 0) continue;
        item->setSelected(false);
        item->setExpanded(true);
        item->child(0)->setSelected(true);
        tree_->setCurrentItem(item->child(0), 0, QItemSelectionModel::NoUpdate);
    }
}

void SimilarWindow::open_selected() {
    // The topmost selected row, whatever order the rows were selected in.
    QTreeWidgetItemIterator it(tree_, QTreeWidgetItemIterator::Selected);
    if (!*it) return;
    const QString path = (*it)->text(1);
    if (!path.isEmpty() && open_path_) open_path_(path);
}

}  // namespace arkistomo
