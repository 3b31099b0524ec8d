#pragma once
// A block of wrapping labels (a column of them, or a row with buttons) that
// asks for exactly the height its lines need at its present width. A plain
// widget reports the height of its lines at a guessed, narrow width, which
// holds a scrolling page open far beyond what the lines take.

#include <QWidget>

namespace arkistomo {

class WrappingColumn : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int needed_height() const;
    int last_height_ = -1;
};

}  // namespace arkistomo
