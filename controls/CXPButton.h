#pragma once

#include <QPushButton>
#include <QTimer>

class QPainter;

// The program's owner-drawn push button: a rounded face with a vertical light gradient,
// a one-pixel blue border, a blue frame while the mouse rests on it, a light-blue frame
// and a dotted focus rectangle while it has the keyboard focus, and centred text that
// moves by one pixel while it is pressed.
class CXPButton : public QPushButton {
    Q_OBJECT
  public:
    explicit CXPButton(const QString &text, QWidget *parent = nullptr);

    // Colour of gradient brush number (0 to 63) for the hover and highlight states.
    static QColor GradientColor(int number, bool hovering, bool highlighted);
    // Brush number of a client row: row × 63 / inner height, at most 63.
    static int GradientNumber(int row, int innerHeight);

    bool hovering() const { return hovering_; }

    // What the face needs for its text: the button draws its own face, so the platform's
    // least width of a push button does not apply; a larger font makes it larger.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    virtual void FillGradient(QPainter &painter, const QRect &inner);
    virtual void DrawFrame(QPainter &painter, const QRect &inner);

  private:
    void DrawItem(QPainter &painter);
    void OnHoverNotice();
    void ClipToRoundedShape();

    QTimer hoverTimer_;
    bool hovering_ = false;
    bool tracking_ = false;
    bool focused_ = false;
    bool highlighted_ = false;
};
