#pragma once
// The picture box of the "Valittu tiedosto" panel. Its size comes from the
// layout, never from what it shows: a picture is drawn shrunk to fit the
// box, so selecting another row can never change the panel's height and
// move the table under the pointer.

#include <QLabel>
#include <QPixmap>

namespace arkistomo {

class ThumbnailLabel : public QLabel {
    Q_OBJECT
public:
    explicit ThumbnailLabel(QWidget* parent = nullptr);

    /// Shows the picture, shrunk to the box when it is larger.
    void show_picture(const QPixmap& picture);
    /// Shows a text instead of a picture.
    void show_text(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit_picture();

    QPixmap picture_;
};

}  // namespace arkistomo
