#pragma once
// Columns that fit their view: a table whose columns have set widths keeps
// every column in sight while the view is narrower than those widths, by
// giving each column its share of the room, until the user sizes a column
// by hand.

#include <QStringList>
#include <vector>

class QTreeView;

namespace arkistomo {

/// The column widths for `available` pixels. With room for `widths` they
/// are `widths` unchanged. With less, each column gets a share of
/// `available` in proportion to its width and never less than its floor,
/// and the shares add up to `available`. When even the floors do not fit,
/// the floors (the view then scrolls sideways). `floors` has one entry per
/// column; a floor above its width counts as the width.
std::vector<int> fitted_column_widths(const std::vector<int>& widths,
                                      const std::vector<int>& floors, int available);

/// From now on sizes the view's columns with `fitted_column_widths` from
/// `widths` whenever the view's width changes, the floor of a column being
/// what its heading needs and, where `whole_texts` has a text for it, what
/// that text needs uncut. Stops for good once the user resizes a column
/// other than the last (which stretches to the edge and so changes with the
/// view).
void fit_columns_to_view(QTreeView* view, const std::vector<int>& widths,
                         const QStringList& whole_texts = {});

/// The width a cell of the view needs to show `text` uncut.
int cell_width_for(const QTreeView* view, const QString& text);

}  // namespace arkistomo
