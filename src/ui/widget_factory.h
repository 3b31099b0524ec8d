#pragma once
// Small builders for the controls of the windows: each gives a control its
// text, style role and object name in one call. Only for the
// user-interface thread; the new control belongs to the layout it is added to.

#include <QString>

#include "vocabulary/policies.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace arkistomo {

QLabel* make_label(const QString& text, const char* role_name = nullptr,
                   const char* name = nullptr);
/// A left-aligned label that wraps at the width it is given.
QLabel* make_wrapping_label(const QString& text, const char* role_name, const char* name);
QPushButton* make_button(const QString& text, const char* name, const char* role_name = nullptr);
/// A read-only combo box offering the labels, showing the default key's
/// label, as wide as `characters` characters.
QComboBox* make_combo(const LabelMap& labels, const QString& default_key, int characters,
                      const char* name);
/// A text field at least `characters` characters wide (0: no minimum).
QLineEdit* make_entry(const char* name, int characters = 0);
QCheckBox* make_check(const QString& text, const char* name, bool checked);
QGroupBox* make_group(const QString& title, const char* name);
/// A row without margins.
QHBoxLayout* row_layout(QWidget* owner, int spacing);
/// A grid with the given inner margins and 8 px between columns.
QGridLayout* grid_layout(QWidget* owner, int margin_x, int margin_y, int vertical_spacing);

}  // namespace arkistomo
