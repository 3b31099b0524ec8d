#pragma once
// "Muokkaa laitenimiä": the user's own folder names for the technical
// device names that metadata gives. Every change is applied and saved at
// once by the main window.

#include <QWidget>
#include <functional>

#include "catalogue/device_names.h"

class QPushButton;
class QTreeWidget;

namespace arkistomo {

class Dialogs;

class DeviceAliasEditor : public QWidget {
    Q_OBJECT
public:
    /// `changed` runs after every change of `aliases` (save, invalidate).
    DeviceAliasEditor(DeviceAliases& aliases, Dialogs& dialogs, std::function<void()> changed,
                      QWidget* parent = nullptr);

    QTreeWidget* table() const { return table_; }
    QPushButton* add_button() const { return add_; }
    QPushButton* remove_button() const { return remove_; }
    QPushButton* close_button() const { return close_; }

    void refresh();
    void add_or_edit();
    void remove_selected();

private:
    /// The key of the selected row, or "".
    QString selected_key() const;

    DeviceAliases& aliases_;
    Dialogs& dialogs_;
    std::function<void()> changed_;
    QTreeWidget* table_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace arkistomo
