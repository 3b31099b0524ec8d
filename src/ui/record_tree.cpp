#include "ui/record_tree.h"

#include "ui/tool_window.h"

namespace arkistomo {

// The same tree as the analysis tools' result windows, given as columns.
QTreeWidget* make_record_tree(const std::vector<TreeColumn>& columns, const char* name, bool flat) {
    QStringList headings;
    std::vector<int> widths;
    for (const TreeColumn& column : columns) {
        headings << QString::fromUtf8(column.heading);
        widths.push_back(column.width);
    }
    return make_result_tree(headings, widths, name, flat);
}

}  // namespace arkistomo
