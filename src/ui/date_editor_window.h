#pragma once
// The manual date editor: gives the chosen files a date known to the day,
// month or year and/or a device name, optionally also to their RAW/JPG/XMP
// partners. It edits only the preview's records, through the main window,
// and never writes to the media files.

#include <QDialog>
#include <memory>

#include "catalogue/media_record.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace arkistomo {

class PhotoSorterApp;

class DateEditorWindow : public QDialog {
    Q_OBJECT
public:
    /// `candidates` are already unique by source path.
    DateEditorWindow(PhotoSorterApp& app, RecordList candidates, QWidget* parent);

    const RecordList& candidates() const { return candidates_; }
    QTreeWidget* table() const { return table_; }
    QCheckBox* date_check() const { return date_check_; }
    QLineEdit* year_entry() const { return year_; }
    QComboBox* month_combo() const { return month_; }
    QComboBox* day_combo() const { return day_; }
    QCheckBox* device_check() const { return device_check_; }
    QLineEdit* device_entry() const { return device_; }
    QCheckBox* pair_check() const { return pair_check_; }
    QPushButton* select_all_button() const { return select_all_; }
    QPushButton* close_button() const { return close_; }
    QPushButton* apply_button() const { return apply_; }

    /// "Käytä muutokset": checks the entries, asks, changes the records and
    /// closes; a warning leaves the window open as it was.
    void apply_changes();

private:
    QWidget* build_entries();
    QWidget* build_buttons();
    void fill_table();
    RecordList chosen_records() const;

    PhotoSorterApp& app_;
    RecordList candidates_;
    /// The preview the candidates belong to.
    std::shared_ptr<ScanResult> opened_for_;
    QTreeWidget* table_ = nullptr;
    QCheckBox* date_check_ = nullptr;
    QLineEdit* year_ = nullptr;
    QComboBox* month_ = nullptr;
    QComboBox* day_ = nullptr;
    QCheckBox* device_check_ = nullptr;
    QLineEdit* device_ = nullptr;
    QCheckBox* pair_check_ = nullptr;
    QPushButton* select_all_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* apply_ = nullptr;
};

}  // namespace arkistomo
