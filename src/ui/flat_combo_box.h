#pragma once
// A read-only combo box drawn flat in the field colours of the style
// sheet. A style sheet that styles the drop-down button loses Qt's own
// arrow, so this box paints its arrow itself.
//
// The mouse wheel changes the value only once the box has the focus (from a
// click or the keyboard): scrolling the window over an option must never
// change it, and so throw the preview away, without the user noticing.

#include <QComboBox>

namespace arkistomo {

class FlatComboBox : public QComboBox {
public:
    explicit FlatComboBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

}  // namespace arkistomo
