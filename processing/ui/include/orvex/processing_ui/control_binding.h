// Ties Qt controls to the plain control records of the processing windows. A
// binding paints its control from the record and, when the user acts on the
// control, writes the control into the record and runs its handler (the core
// rule and what follows it). Windows stay thin: they never decide an enabling
// or a value themselves, they repaint from the records after every rule.
#pragma once

#include "orvex/processing/process_windows.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace orvex {

// The small pair of arrow buttons beside an edit (a spin button).
class TUpDown : public QWidget {
public:
    explicit TUpDown(QWidget *parent = nullptr);
    std::function<void(bool up)> Stepped;
    QToolButton *Up() const { return up_; }
    QToolButton *Down() const { return down_; }

private:
    QToolButton *up_, *down_;
};

// An edit followed by its spin button, in one cell of a layout (the edit's parent).
QWidget *EditWithSpin(QLineEdit *edit, TUpDown *spin);

// A titled group of radio buttons laid out in columns, offering as many of its
// buttons as the record has items.
class TRadioGroup : public QWidget {
public:
    TRadioGroup(const QString &title, int maxItems, int columns, QWidget *parent = nullptr);
    QGroupBox *Box() const { return box_; }
    QButtonGroup *Buttons() const { return buttons_; }
    // Shows the record: its items as the buttons' captions, its selection, its enabling.
    void Paint(const ChoiceState &state);

private:
    QGroupBox *box_;
    QButtonGroup *buttons_;
};

class ControlBinding {
public:
    // `run` runs a handler and shows its error if it raises (the program's error
    // box); `afterAction` repaints every window from the records.
    using Runner = std::function<void(const std::function<void()> &)>;
    ControlBinding(Runner run, std::function<void()> afterAction);

    // A check box: ticked and enabled as the record says; a click writes the tick.
    void Check(QAbstractButton *box, CheckState &state, std::function<void()> clicked = {});
    // An edit with its label and spin button, enabled together; typing writes the text.
    void Edit(QLineEdit *edit, EditState &state, std::vector<QWidget *> companions = {},
              std::function<void()> edited = {});
    // A radio group or a drop-down list; a choice writes the selected item.
    void Choice(TRadioGroup *group, ChoiceState &state, std::function<void()> clicked = {});
    void Choice(QComboBox *list, ChoiceState &state, std::function<void()> clicked = {});
    // A spin button: its handler changes the record (a core step rule).
    void Spin(TUpDown *spin, std::function<void(bool up)> stepped);
    // A button or other control whose action is the handler.
    void Action(QAbstractButton *button, std::function<void()> clicked);
    // Anything else painted from the records: a text shown, a control enabled.
    void Painter(std::function<void()> paint);

    // Paints every bound control from the records.
    void Paint();
    // Runs a handler as a user action: errors shown, then everything repainted.
    void Act(const std::function<void()> &handler);

private:
    Runner run_;
    std::function<void()> afterAction_;
    std::vector<std::function<void()>> painters_;
    bool painting_ = false;
};

// Texts of the records (UTF-8) and of the controls.
QString FromStd(const std::string &text);
std::string ToStd(const QString &text);

} // namespace orvex
