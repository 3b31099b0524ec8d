/*
 * Builds a non-modal dialog that lets the user pick one of three sample kinds for a test copy and
 * hands that choice to a callback. The dialog closes only when the callback reports that the test
 * started, so a refused start leaves it open for another choice or for cancelling. It deletes
 * itself once closed.
 */
#include "ui/test_run_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/styles.h"
#include "ui/widget_factory.h"

namespace arkistomo {

TestRunDialog::TestRunDialog(int selected_count, std::function<bool(SampleChoice)> start,
                             QWidget* parent)
    : QDialog(parent), start_(std::move(start)) {
    setObjectName(QStringLiteral("test_run_dialog"));
    setWindowTitle(QStringLiteral("Testaa järjestely ensin"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Non-modal, so the main window stays usable while the dialog is open.
    setModal(false);
    setFixedSize(620, 355);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(10);
    QLabel* heading = make_label(QStringLiteral("Tee ensin turvallinen testikopio"), nullptr,
                                 "test_run_heading");
    QFont font(QStringLiteral("Segoe UI"), 12);
    font.setBold(true);
    heading->setFont(font);
    layout->addWidget(heading);
    QLabel* intro = make_wrapping_label(
        QStringLiteral("Testi käyttää samoja kansio-, laite-, nimeämis- ja varmennusasetuksia kuin "
                       "varsinainen ajo, mutta kopioi vain pienen erän erilliseen "
                       "Arkistomo_testi_... -kansioon. Alkuperäisiä tiedostoja ei poisteta."),
        role::MUTED, "test_run_intro");
    intro->setMaximumWidth(580);
    layout->addWidget(intro);

    QGroupBox* group = make_group(QStringLiteral("Testin aineisto"), "test_sample_group");
    auto* choices = new QVBoxLayout(group);
    first_ = new QRadioButton(QStringLiteral("20 ensimmäistä tiedostoa"));
    random_ = new QRadioButton(QStringLiteral("100 satunnaista tiedostoa"));
    selected_ = new QRadioButton(QStringLiteral("Valitut tiedostot (%1)").arg(selected_count));
    // One button starts checked, so a sample kind is chosen even if the user only presses start.
    first_->setChecked(true);
    // With no selected files, or a count below one, the option cannot be picked, so choice() gives
    // Selected only when files were selected.
    selected_->setEnabled(selected_count > 0);
    for (QRadioButton* button : {first_, random_, selected_}) choices->addWidget(button);
    layout->addWidget(group);
    layout->addStretch(1);

    cancel_button_ = make_button(QStringLiteral("Peruuta"), "test_run_cancel_button");
    start_button_ =
        make_button(QStringLiteral("Aloita testikopio"), "test_run_start_button", role::PRIMARY);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_button_);
    buttons->addWidget(start_button_);
    layout->addLayout(buttons);
    connect(cancel_button_, &QPushButton::clicked, this, &QDialog::close);
    connect(start_button_, &QPushButton::clicked, this, &TestRunDialog::start_test);
}

SampleChoice TestRunDialog::choice() const {
    // Checked in this order; when neither of these two is checked, the first-20 sample is the
    // answer.
    if (random_->isChecked()) return SampleChoice::Random100;
    if (selected_->isChecked()) return SampleChoice::Selected;
    return SampleChoice::First20;
}

void TestRunDialog::start_test() {
    // close() with WA_DeleteOnClose defers the deletion until control returns to the event loop,
    // so finishing this slot is still sound.
    if (start_(choice())) close();
}

}  // namespace arkistomo
