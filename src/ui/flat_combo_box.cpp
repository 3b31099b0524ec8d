/*
 * Paints its own down arrow over the base combo drawing, and passes wheel events on to the
 * surrounding widget unless the box already has focus.
 */
#include "ui/flat_combo_box.h"

#include <QPainter>
#include <QPolygonF>
#include <QWheelEvent>

namespace arkistomo {

FlatComboBox::FlatComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setFocusPolicy(Qt::StrongFocus);  // the wheel alone does not give it focus
}

void FlatComboBox::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        event->ignore();  // the scroll area around it scrolls instead
        return;
    }
    QComboBox::wheelEvent(event);
}

void FlatComboBox::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? QColor(0x15, 0x5b, 0x6b) : QColor(0x9b, 0xb8, 0xc2));
    // The arrow is a 9 × 5 pixel triangle centred 11 pixels in from the right edge and one pixel
    // below the middle.
    const QPointF centre(width() - 11.0, height() / 2.0 + 1.0);
    painter.drawPolygon(QPolygonF(
        {centre + QPointF(-4.5, -2.5), centre + QPointF(4.5, -2.5), centre + QPointF(0, 2.5)}));
}

}  // namespace arkistomo
