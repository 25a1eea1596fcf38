/*
 * Centres a form's outer frame in the full geometry of its screen, adding the screen's origin so
 * that a second monitor works too.
 */
#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kp::ui {

bool Center_Form(QWidget* form) {
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->geometry();
    const QSize outer = form->frameGeometry().size();
    form->move(area.x() + (area.width() - outer.width()) / 2,
               area.y() + (area.height() - outer.height()) / 2);
    return true;
}

}  // namespace kp::ui
