#pragma once
// A read-only combo box drawn flat in the field colours of the style
// sheet. A style sheet that styles the drop-down button loses Qt's own
// arrow, so this box paints its arrow itself.

#include <QComboBox>

namespace arkistomo {

class FlatComboBox : public QComboBox {
public:
    explicit FlatComboBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace arkistomo
