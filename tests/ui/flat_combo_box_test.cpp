#include "ui/flat_combo_box.h"

#include <QApplication>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace arkistomo {
namespace {

// One notch of the wheel over the box, as scrolling the window would send it.
bool wheel_once(FlatComboBox& box) {
    const QPointF at(box.width() / 2.0, box.height() / 2.0);
    QWheelEvent event(at, box.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&box, &event);
    return event.isAccepted();
}

// Scrolling the page over an option once changed the month format and threw
// the preview away without the user noticing.
TEST(FlatComboBox, TheWheelChangesTheValueOnlyWhenTheBoxHasTheFocus) {
    QWidget window;
    auto* box = new FlatComboBox(&window);
    box->addItems({QStringLiteral("06"), QStringLiteral("06 kesäkuu"), QStringLiteral("kesäkuu")});
    window.show();
    ASSERT_FALSE(box->hasFocus());
    EXPECT_FALSE(wheel_once(*box)) << "passed on to the scroll area";
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(box->focusPolicy(), Qt::StrongFocus);

    QApplication::setActiveWindow(&window);
    box->setFocus(Qt::MouseFocusReason);
    if (!box->hasFocus()) GTEST_SKIP() << "the platform gives no focus";
    wheel_once(*box);
    EXPECT_EQ(box->currentIndex(), 1);
}

}  // namespace
}  // namespace arkistomo
