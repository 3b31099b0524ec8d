#include "ui/column_fitting.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace arkistomo {

namespace {

int total(const std::vector<int>& values) { return std::accumulate(values.begin(), values.end(), 0); }

/// Scales the columns not yet held at their floor to the room the held ones
/// leave; a column whose share falls under its floor is held there and the
/// rest are scaled again. Shares are exact; rounding comes after.
std::vector<double> proportional_shares(const std::vector<int>& widths,
                                        const std::vector<int>& floors, int available) {
    const std::size_t count = widths.size();
    std::vector<bool> held(count, false);
    std::vector<double> shares(count, 0.0);
    for (bool changed = true; changed;) {
        changed = false;
        double free_room = available, free_width = 0;
        for (std::size_t i = 0; i < count; ++i)
            held[i] ? free_room -= floors[i] : free_width += widths[i];
        for (std::size_t i = 0; i < count; ++i) {
            if (held[i]) {
                shares[i] = floors[i];
                continue;
            }
            shares[i] = free_width > 0 ? widths[i] * free_room / free_width : 0;
            if (shares[i] < floors[i]) held[i] = changed = true;
        }
    }
    return shares;
}

/// Whole pixels that add up to `available`: each share rounded down, the
/// pixels left over going to the largest fractions.
std::vector<int> rounded(const std::vector<double>& shares, int available) {
    std::vector<int> result(shares.size());
    std::vector<std::size_t> order(shares.size());
    for (std::size_t i = 0; i < shares.size(); ++i) {
        result[i] = static_cast<int>(std::floor(shares[i]));
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return shares[a] - result[a] > shares[b] - result[b];
    });
    int left = available - total(result);
    for (std::size_t k = 0; left > 0 && k < order.size(); ++k, --left) ++result[order[k]];
    return result;
}

/// Watches the view's width and the user's hand on the column edges.
class ColumnFitter : public QObject {
public:
    ColumnFitter(QTreeView* view, std::vector<int> widths, QStringList whole_texts)
        : QObject(view),
          view_(view),
          viewport_(view->viewport()),
          widths_(std::move(widths)),
          whole_texts_(std::move(whole_texts)) {
        viewport_->installEventFilter(this);
        connect(view->header(), &QHeaderView::sectionResized, this, [this](int column) {
            if (!fitting_ && column != view_->header()->count() - 1) user_sized_ = true;
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The view is not asked which its viewport is: the viewport's last
        // events come while the view is being destroyed.
        if (event->type() == QEvent::Resize && watched == viewport_) fit();
        return false;
    }

private:
    void fit() {
        if (user_sized_) return;
        QHeaderView* header = view_->header();
        std::vector<int> floors(widths_.size());
        for (std::size_t i = 0; i < widths_.size(); ++i) {
            const int column = static_cast<int>(i);
            floors[i] = std::max(header->sectionSizeHint(column), 0);
            if (column < whole_texts_.size() && !whole_texts_[column].isEmpty())
                floors[i] = std::max(floors[i], cell_width_for(view_, whole_texts_[column]));
        }
        const std::vector<int> fitted =
            fitted_column_widths(widths_, floors, viewport_->width());
        fitting_ = true;
        for (std::size_t i = 0; i < fitted.size(); ++i)
            view_->setColumnWidth(static_cast<int>(i), fitted[i]);
        fitting_ = false;
    }

    QTreeView* view_;
    QWidget* viewport_;
    std::vector<int> widths_;
    QStringList whole_texts_;
    bool fitting_ = false;
    bool user_sized_ = false;
};

}  // namespace

std::vector<int> fitted_column_widths(const std::vector<int>& widths,
                                      const std::vector<int>& floors, int available) {
    if (available >= total(widths)) return widths;
    std::vector<int> lowest(widths.size());
    for (std::size_t i = 0; i < widths.size(); ++i)
        lowest[i] = std::min(i < floors.size() ? floors[i] : 0, widths[i]);
    if (available <= total(lowest)) return lowest;
    return rounded(proportional_shares(widths, lowest, available), available);
}

void fit_columns_to_view(QTreeView* view, const std::vector<int>& widths,
                         const QStringList& whole_texts) {
    new ColumnFitter(view, widths, whole_texts);
}

int cell_width_for(const QTreeView* view, const QString& text) {
    // The style draws a cell's text inside a margin of the focus frame's
    // width and one pixel on each side.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return view->fontMetrics().horizontalAdvance(text) + 2 * margin;
}

}  // namespace arkistomo
