#pragma once
// HtmlPopup: a small hover window that shows one mini-HTML text (the HtmlGrid dialect) in the
// info-tip colour, with 4-pixel margins, a fixed width and a height fitted to the text. Its anchors
// are clickable. It never takes the keyboard focus away from the window below it.

#include <QFrame>

class PictureContainer;

class HtmlPopup : public QFrame
{
    Q_OBJECT
public:
    explicit HtmlPopup(QWidget *parent = nullptr);
    ~HtmlPopup() override;

    void setPictureContainer(const PictureContainer *pictures);
    void setPopupWidth(int width); // 200 by default
    // Shows the text with its top-left corner at a global screen position; an empty text hides it.
    void showText(const QPoint &globalPos, const QString &html);
    void hidePopup();
    bool isShown() const;
    QString html() const;

signals:
    void anchorClicked(const QString &anchor);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    struct Private;
    Private *d;
};
