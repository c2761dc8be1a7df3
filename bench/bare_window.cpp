// The baseline of the start-up benchmark: a bare Qt window with testmaker's
// look (the same seven controls, fonts, colours and scroll area) and
// nothing else: no store, no icon, no failure handling.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

// Builds the whole widget tree first, then shows it and runs the event loop until the window is
// closed. No signal is connected, so clicking a button does nothing.
int main(int argc, char *argv[])
{
    // Must exist before the first widget. The window is declared after it and so is destroyed
    // before it, along with its child widgets.
    QApplication application(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Form1"));
    window.setGeometry(0, 0, 792, 539);
    // Moves the window but keeps the 792 by 539 size set above.
    window.move(139, 111);
    QPalette face = window.palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    window.setPalette(face);
    QFont windowFont = window.font();
    windowFont.setPixelSize(11);
    window.setFont(windowFont);
    // A copy, so the 19 pixel bold caption leaves the window's 11 pixel font alone.
    QFont captionFont = windowFont;
    captionFont.setPixelSize(19);
    captionFont.setBold(true);

    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *scrollArea = new QScrollArea;
    scrollArea->setFocusPolicy(Qt::NoFocus);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setWidgetResizable(true);
    layout->addWidget(scrollArea);
    auto *contents = new QWidget;
    contents->setGeometry(0, 0, 792, 539);

    auto label = [&](const QString &text, QRect geometry) {
        auto *widget = new QLabel(text, contents);
        widget->setGeometry(geometry);
        widget->setFont(captionFont);
        QPalette red = widget->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        widget->setPalette(red);
        // Replaces the width and height given above with what the text needs, so only the position
        // of geometry lasts. It has to follow setFont(), since the size depends on the font.
        widget->adjustSize();
        // Hidden explicitly, so showing the window does not bring it up.
        widget->setVisible(false);
        return widget;
    };
    auto edit = [&](QRect geometry) {
        auto *widget = new QLineEdit(contents);
        widget->setGeometry(geometry);
        widget->setVisible(false);
        return widget;
    };
    auto button = [&](const QString &text, QRect geometry, Qt::CursorShape cursor) {
        auto *widget = new QPushButton(text, contents);
        widget->setGeometry(geometry);
        widget->setCursor(cursor);
        widget->setAutoDefault(true);
        return widget;
    };
    QLabel *label1 = label(QStringLiteral("Вопрос"), {352, 120, 73, 24});
    QLabel *label2 = label(QStringLiteral("Правильный ответ"), {296, 240, 187, 24});
    QLineEdit *edit1 = edit({8, 152, 769, 21});
    QLineEdit *edit2 = edit({8, 272, 769, 21});
    label1->setBuddy(edit1);
    label2->setBuddy(edit2);
    button(QStringLiteral("Ввод"), {680, 216, 75, 25}, Qt::WhatsThisCursor)->setVisible(false);
    button(QStringLiteral("Закрыть"), {704, 488, 75, 25}, Qt::PointingHandCursor);
    QPushButton *start
        = button(QStringLiteral("запуск программы"), {264, 56, 241, 25}, Qt::PointingHandCursor);
    start->setFont(captionFont);
    QPalette blue = start->palette();
    blue.setColor(QPalette::ButtonText, Qt::blue);
    start->setPalette(blue);

    // Hidden children are left out, so the two visible buttons decide this rectangle.
    const QRect covered = contents->childrenRect();
    // QRect's right() is left + width - 1, hence the + 1: the close button ends at 704 + 75 - 1 =
    // 778 and 488 + 25 - 1 = 512, giving 779 by 513. The contents have no layout to supply a
    // minimum, and without one the resizable scroll area would shrink them instead of showing
    // scroll bars.
    contents->setMinimumSize(covered.right() + 1, covered.bottom() + 1);
    scrollArea->setWidget(contents);

    window.show();
    return application.exec();
}
