#pragma once
// The tree of records that the correction windows list: fixed headings and
// widths, several rows selectable at once, the vertical scroll bar always
// shown. Only for the user-interface thread.

#include <QStringList>
#include <vector>

class QTreeWidget;

namespace arkistomo {

struct TreeColumn {
    const char* heading;
    int width;
};

/// `flat` draws it as a plain table without the branch column.
QTreeWidget* make_record_tree(const std::vector<TreeColumn>& columns, const char* name, bool flat);

}  // namespace arkistomo
