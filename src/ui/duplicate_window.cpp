#include "ui/duplicate_window.h"

#include <QFileInfo>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalogue/formatting.h"
#include "tools/tool_texts.h"
#include "ui/tool_window.h"
#include "ui/widget_factory.h"

namespace arkistomo {

DuplicateWindow::DuplicateWindow(const DuplicateResult& result, QWidget* parent) : QDialog(parent) {
    prepare_tool_window(this, QStringLiteral("Täysin identtiset kaksoiskappaleet"), 1140, 630,
                        "duplicate_window");
    auto* column = new QVBoxLayout(this);
    column->addWidget(make_label(duplicate_found_line(result), nullptr, "duplicate_found_label"));
    if (result.report_path) {
        QLabel* report = make_wrapping_label(QStringLiteral("Raportti: %1").arg(*result.report_path),
                                             nullptr, "duplicate_report_label");
        report->setStyleSheet(QStringLiteral("color: #555555;"));
        report->setMaximumWidth(1080);
        column->addWidget(report);
    }
    QTreeWidget* tree = make_result_tree({QStringLiteral("Ryhmä / tiedosto"), QStringLiteral("Polku"),
                                          QStringLiteral("Koko"), QStringLiteral("SHA-256")},
                                         {180, 620, 110, 200}, "duplicate_tree", false);
    for (std::size_t g = 0; g < result.groups.size(); ++g) {
        const DuplicateGroup& group = result.groups[g];
        const QString size = format_bytes(group.size_bytes);
        auto* top = new QTreeWidgetItem(
            tree, {duplicate_group_title(static_cast<int>(g) + 1, static_cast<int>(group.paths.size())),
                   QString(), size, group.digest.left(16) + QStringLiteral("…")});
        for (const QString& path : group.paths)
            new QTreeWidgetItem(top, {QFileInfo(path).fileName(), path, size, group.digest});
        top->setExpanded(false);
    }
    column->addWidget(tree, 1);
}

}  // namespace arkistomo
