#pragma once
// Where the guided tour's callout stands next to the control its step explains: plain numbers
// in, plain numbers out. Step 0 stands below its control, every later step above it.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui::tour_placement {

// The card follows the control's left edge, kept 24 px inside the window's right edge; 24 from
// the left edge wins when the window is too narrow for both.
double card_x(double target_x, double window_width, double card_width);
// 12 px below (step 0) or above (later steps) the control, kept 20 px above the window's bottom;
// 60 from the top wins when the window is too low for both.
double card_y(int step, double target_y, double target_height, double window_height, double card_height);
// The arrow's notch: on the card's top edge for step 0, hanging from its bottom edge otherwise,
// each overlapping the 1 px border.
double arrow_y(int step, double card_height);
// The notch's left edge in the card: 24 px in while the card follows the control's left edge; a
// card held back by the window's edge moves it along by as much, so it still points at the control,
// kept 16 px inside the card's rounded ends.
double arrow_x(double target_x, double card_x, double card_width);

}  // namespace vokari::ui::tour_placement

namespace vokari::ui {

class TourPlacement : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit TourPlacement(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE double card_x(double target_x, double window_width, double card_width) const {
        return tour_placement::card_x(target_x, window_width, card_width);
    }
    Q_INVOKABLE double card_y(int step, double target_y, double target_height, double window_height,
                              double card_height) const {
        return tour_placement::card_y(step, target_y, target_height, window_height, card_height);
    }
    Q_INVOKABLE double arrow_y(int step, double card_height) const { return tour_placement::arrow_y(step, card_height); }
    Q_INVOKABLE double arrow_x(double target_x, double card_x, double card_width) const {
        return tour_placement::arrow_x(target_x, card_x, card_width);
    }
};

}  // namespace vokari::ui
