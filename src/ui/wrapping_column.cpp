#include "ui/wrapping_column.h"

#include <QLayout>
#include <QResizeEvent>

namespace arkistomo {

int WrappingColumn::needed_height() const {
    const QLayout* column = layout();
    if (!column) return 0;
    return column->hasHeightForWidth() ? column->heightForWidth(width())
                                       : column->minimumSize().height();
}

QSize WrappingColumn::sizeHint() const {
    return {QWidget::sizeHint().width(), needed_height()};
}

QSize WrappingColumn::minimumSizeHint() const {
    return {QWidget::minimumSizeHint().width(), needed_height()};
}

// A new width may need another height: the page is laid out again then.
void WrappingColumn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int height = needed_height();
    if (height != last_height_) {
        last_height_ = height;
        updateGeometry();
    }
}

}  // namespace arkistomo
