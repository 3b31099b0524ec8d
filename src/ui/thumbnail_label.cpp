/*
 * Keeps the full picture in picture_ and gives QLabel only a copy fitted to the current contents
 * rectangle, fitting it again on every resize, so the label's size never follows the picture.
 * show_text clears picture_, so a later resize cannot bring an old picture back.
 */
#include "ui/thumbnail_label.h"

#include <QResizeEvent>

#include "vocabulary/vocabulary.h"

namespace arkistomo {

ThumbnailLabel::ThumbnailLabel(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setMaximumHeight(THUMBNAIL_SIZE);
}

void ThumbnailLabel::show_picture(const QPixmap& picture) {
    picture_ = picture;
    setText(QString());
    fit_picture();
}

void ThumbnailLabel::show_text(const QString& text) {
    picture_ = QPixmap();
    setPixmap(QPixmap());
    setText(text);
}

// The same answer whatever is shown: the layout alone sizes the box.
QSize ThumbnailLabel::sizeHint() const { return {THUMBNAIL_SIZE, THUMBNAIL_SIZE}; }
QSize ThumbnailLabel::minimumSizeHint() const { return {0, 0}; }

void ThumbnailLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fit_picture();
}

void ThumbnailLabel::fit_picture() {
    if (picture_.isNull()) return;
    const QSize box = contentsRect().size();
    const bool fits = picture_.width() <= box.width() && picture_.height() <= box.height();
    // Only shrinks: a picture that already fits, or an empty box before the first layout, is set
    // unchanged; a 400×300 picture in a 200×200 box becomes 200×150.
    setPixmap(fits || box.isEmpty()
                  ? picture_
                  : picture_.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

}  // namespace arkistomo
