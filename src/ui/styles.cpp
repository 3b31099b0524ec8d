/*
 * Holds one Qt style sheet whose rules select widgets by their dynamic "role" property, and
 * installs it with the Fusion style and a 9-point font on the whole QApplication. configure_styles
 * sets up the application; set_role then tags single widgets and re-polishes them, so a role given
 * to a widget that is already shown takes effect at once; role_of reads the tag back.
 * ui_font_family works out the font family on its first call and reuses it afterwards, and
 * character_width sizes fields from a widget's font.
 */
#include "ui/styles.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStyle>
#include <QStyleFactory>
#include <QVariant>
#include <QWidget>

namespace arkistomo {

namespace {

// One block per role. Padding is vertical then horizontal, as CSS has it.
const char* const ROLE_SHEET = R"(
QMainWindow, QDialog, QWidget[role="app"] { background: #edf3f7; }
QWidget[role="header"] { background: #155b6b; }
QLabel { color: #1d2b36; font-size: 9pt; background: transparent; }
QLabel[role="muted"] { color: #4e6470; }
QLabel[role="title"] { background: #155b6b; color: #ffffff; font-size: 18pt; font-weight: bold; }
QLabel[role="subtitle"] { background: #155b6b; color: #d9f0f4; font-size: 9pt; }
QLabel[role="health_good"] { background: #d9f2e3; color: #185637; font-weight: bold; padding: 5px 10px; }
QLabel[role="health_warning"] { background: #fff1cc; color: #795100; font-weight: bold; padding: 5px 10px; }
QLabel[role="health_bad"] { background: #f9dada; color: #8b2424; font-weight: bold; padding: 5px 10px; }
QLabel[role="health_busy"] { background: #d8edf2; color: #155b6b; font-weight: bold; padding: 5px 10px; }
QLabel[role="status"] { background: #e0eef2; color: #174b58; font-weight: bold; padding: 5px 9px; }
QLabel[role="step_active"] { background: #1e7a8a; color: #ffffff; font-weight: bold; padding: 7px 12px; }
QLabel[role="step_done"] { background: #d9f2e3; color: #185637; font-weight: bold; padding: 7px 12px; }
QLabel[role="step_idle"] { background: #dce7eb; color: #526773; font-weight: bold; padding: 7px 12px; }
QLabel[role="review_card"] { background: #ffffff; color: #17313d; padding: 9px 12px; }
QCheckBox, QRadioButton { color: #1d2b36; font-size: 9pt; }
QCheckBox:disabled, QRadioButton:disabled, QLabel:disabled { color: #9aa9b0; }
QCheckBox::indicator:disabled, QRadioButton::indicator:disabled { background: #e6edf0; border: 1px solid #c9d7dc; }
/* A disabled indicator drawn by this sheet has no dot or check mark of its
   own: the chosen one is filled, so the choice stays in sight while busy. */
QRadioButton::indicator:disabled { border-radius: 6px; }
QRadioButton::indicator:disabled:checked { background: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5, stop: 0 #4e6470, stop: 0.5 #4e6470, stop: 0.6 #e6edf0, stop: 1 #e6edf0); border-color: #8da2ab; }
QCheckBox::indicator:disabled:checked { background: #8da2ab; border-color: #6f8791; }
QScrollBar:vertical { background: #e5ecef; width: 13px; margin: 0px; }
QScrollBar:horizontal { background: #e5ecef; height: 13px; margin: 0px; }
QScrollBar::handle:vertical { background: #8fb0bb; border-radius: 4px; min-height: 28px; margin: 2px; }
QScrollBar::handle:horizontal { background: #8fb0bb; border-radius: 4px; min-width: 28px; margin: 2px; }
QScrollBar::handle:hover { background: #1e7a8a; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QGroupBox {
  background: #edf3f7; border: 2px groove #bfd3da; border-radius: 2px;
  margin-top: 9px; padding-top: 6px; font-size: 9pt; font-weight: bold; color: #155b6b;
}
QGroupBox::title {
  subcontrol-origin: margin; subcontrol-position: top left; left: 9px; padding: 0px 3px;
  color: #155b6b; background: #edf3f7;
}
QLineEdit, QComboBox { background: #ffffff; border: 1px solid #9bb8c2; padding: 3px 4px; font-size: 9pt; color: #1d2b36; }
QLineEdit:disabled, QComboBox:disabled { background: #f2f6f8; color: #7d8e97; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 20px; border: none; }
QComboBox QAbstractItemView { background: #ffffff; selection-background-color: #cbe5ec; selection-color: #123e49; }
QPushButton {
  font-size: 9pt; padding: 5px 9px; color: #1d2b36; background: #f7fafb;
  border: 1px solid #a9c1c9; border-radius: 2px;
}
QPushButton:hover, QPushButton:pressed { background: #e3eef2; }
QPushButton:disabled { color: #9aa9b0; background: #eef2f4; border-color: #c9d7dc; }
QPushButton[role="header_button"] {
  background: #0d4d5c; color: #ffffff; font-weight: bold; padding: 3px 8px; border: 1px solid #77b3bf;
}
QPushButton[role="header_button"]:hover, QPushButton[role="header_button"]:pressed { background: #0a3e49; }
QPushButton[role="header_button"]:disabled { background: #5e8b95; color: #dceff2; }
QPushButton[role="help_button"] { font-size: 8pt; font-weight: bold; padding: 1px 4px; }
QPushButton[role="accent"] {
  background: #1e7a8a; color: #ffffff; font-weight: bold; padding: 6px 11px; border: 1px solid #1e7a8a;
}
QPushButton[role="accent"]:hover, QPushButton[role="accent"]:pressed { background: #176674; border-color: #176674; }
QPushButton[role="accent"]:disabled { background: #9bbcc4; color: #eef7f9; border-color: #9bbcc4; }
QPushButton[role="primary"] {
  background: #287b50; color: #ffffff; font-weight: bold; padding: 6px 11px; border: 1px solid #287b50;
}
QPushButton[role="primary"]:hover, QPushButton[role="primary"]:pressed { background: #1f663f; border-color: #1f663f; }
QPushButton[role="primary"]:disabled { background: #9fc3ad; color: #eff8f1; border-color: #9fc3ad; }
QPushButton[role="warning"] {
  background: #c77522; color: #ffffff; padding: 5px 9px; border: 1px solid #c77522;
}
QPushButton[role="warning"]:hover, QPushButton[role="warning"]:pressed { background: #a85f18; border-color: #a85f18; }
QPushButton[role="warning"]:disabled { background: #d9b487; color: #ffffff; border-color: #d9b487; }
QTreeView, QTreeWidget {
  background: #ffffff; color: #1d2b36; font-size: 9pt; border: 1px solid #bfd3da;
  alternate-background-color: #ffffff;
}
QTreeView::item { height: 25px; }
QTreeView::item:selected { background: #cbe5ec; color: #123e49; }
QHeaderView::section {
  background: #dcecf1; color: #155b6b; font-size: 9pt; font-weight: bold; padding: 6px 7px;
  border: none; border-right: 1px solid #c3d9e0; border-bottom: 1px solid #c3d9e0;
}
QProgressBar { background: #d6e4e8; border: 1px solid #d6e4e8; min-height: 14px; max-height: 14px; }
QProgressBar::chunk { background: #2a7f8f; }
QSplitter::handle { background: #edf3f7; }
QScrollArea { background: #edf3f7; border: none; }
)";

}  // namespace

// The lambda runs once, on the first call, and its answer is kept in a function-local static for
// the rest of the process, so fonts installed later do not change the result.
QString ui_font_family() {
    static const QString family = [] {
        const QString wanted = QStringLiteral("Segoe UI");
        // Segoe UI is used only when the font database knows the family; otherwise the platform's
        // general font family stands in.
        if (QFontDatabase::hasFamily(wanted)) return wanted;
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

// Builds a new QString from the UTF-8 raw literal on each call, so callers can hold or change
// their copy freely.
QString style_sheet() { return QString::fromUtf8(ROLE_SHEET); }

void configure_styles() {
    // qobject_cast gives null when there is no application object or when it is only a
    // QCoreApplication or QGuiApplication; style sheets and widget fonts need a QApplication, so
    // nothing is changed then.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    // Fusion is Qt's flat, platform-neutral theme; without it the default stays.
    if (QStyle* flat = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(flat);
    // The application font covers widgets that the sheet gives no font-size of its own; the 9
    // points match the sheet's most common size.
    QFont font(ui_font_family());
    font.setPointSize(9);
    QApplication::setFont(font);
    // Set on the application, so every widget created afterwards, including windows without a
    // parent, gets the role rules.
    app->setStyleSheet(style_sheet());
}

// A null widget is ignored, so callers may pass widgets that were never created.
void set_role(QWidget* widget, const char* role_name) {
    if (!widget) return;
    const QString wanted = QString::fromLatin1(role_name);
    // Comparing first skips the unpolish, polish and repaint when the role is unchanged, which
    // makes repeated calls with the same role cheap.
    if (widget->property("role").toString() == wanted) return;
    // Stored as a QString, so the sheet's selectors such as [role="accent"] compare plain text.
    widget->setProperty("role", wanted);
    // A property selector is matched at polish time only.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    // Schedules a repaint with the newly matched colours and paddings.
    widget->update();
}

QString role_of(const QWidget* widget) {
    // A widget with no role gives an invalid QVariant, whose text is empty, so both null and
    // untagged widgets read as "".
    return widget ? widget->property("role").toString() : QString();
}

// The widget must not be null; it is dereferenced without a check.
int character_width(const QWidget* widget, int characters) {
    // Uses the advance of the digit zero: when '0' is 7 pixels wide in the widget's font, 20
    // characters give 140 pixels.
    return widget->fontMetrics().horizontalAdvance(QLatin1Char('0')) * characters;
}

}  // namespace arkistomo
