#pragma once
// A layout that places its widgets left to right and starts a new line when
// the next one would not fit, so a long row of buttons stays inside a narrow
// window instead of widening it.

#include <QLayout>
#include <QList>

namespace arkistomo {

class FlowLayout : public QLayout {
public:
    FlowLayout(QWidget* parent, int horizontal_spacing, int vertical_spacing);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    /// Places the items inside the rectangle (only measures when `place` is
    /// false) and gives the height used.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> items_;
    int horizontal_spacing_;
    int vertical_spacing_;
};

}  // namespace arkistomo
