/*
 * Each builder creates a control without a parent and sets its object name from a Latin-1 C
 * string. Some also set a style role through set_role. The label builders skip the role or the
 * name when it is null, and make_button skips only a null role. The layout builders install the
 * new layout on the owner that is passed in. The widths of combos and entries come from a
 * character count, not from pixels.
 */
#include "ui/widget_factory.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/flat_combo_box.h"
#include "ui/styles.h"

namespace arkistomo {

QLabel* make_label(const QString& text, const char* role_name, const char* name) {
    auto* label = new QLabel(text);
    if (role_name) set_role(label, role_name);
    if (name) label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLabel* make_wrapping_label(const QString& text, const char* role_name, const char* name) {
    QLabel* label = make_label(text, role_name, name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QPushButton* make_button(const QString& text, const char* name, const char* role_name) {
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    if (role_name) set_role(button, role_name);
    // With auto-default off, pressing Return in a dialog does not press this button just because
    // it has focus.
    button->setAutoDefault(false);
    return button;
}

QComboBox* make_combo(const LabelMap& labels, const QString& default_key, int characters,
                      const char* name) {
    auto* combo = new FlatComboBox;
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(false);  // read-only: only the offered labels
    for (const auto& entry : labels) combo->addItem(entry.second);
    // An unknown default_key makes label_for_key return an empty string; no item has that text, so
    // the combo keeps the first added entry as its current item.
    combo->setCurrentText(label_for_key(labels, default_key, default_key));
    combo->setMinimumContentsLength(characters);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // A fixed policy keeps the combo at the width set from `characters` instead of stretching with
    // its row.
    combo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return combo;
}

QLineEdit* make_entry(const char* name, int characters) {
    auto* entry = new QLineEdit;
    entry->setObjectName(QString::fromLatin1(name));
    // A zero or negative count sets no minimum width.
    if (characters > 0) entry->setMinimumWidth(character_width(entry, characters) + 10);
    return entry;
}

QCheckBox* make_check(const QString& text, const char* name, bool checked) {
    auto* check = new QCheckBox(text);
    check->setObjectName(QString::fromLatin1(name));
    check->setChecked(checked);
    return check;
}

QHBoxLayout* row_layout(QWidget* owner, int spacing) {
    auto* layout = new QHBoxLayout(owner);
    // All margins are zero, so only `spacing` separates the items in the row.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QGridLayout* grid_layout(QWidget* owner, int margin_x, int margin_y, int vertical_spacing) {
    auto* grid = new QGridLayout(owner);
    grid->setContentsMargins(margin_x, margin_y, margin_x, margin_y);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(vertical_spacing);
    return grid;
}

QGroupBox* make_group(const QString& title, const char* name) {
    auto* group = new QGroupBox(title);
    group->setObjectName(QString::fromLatin1(name));
    return group;
}

}  // namespace arkistomo
