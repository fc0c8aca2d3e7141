/*
 * Qt glue between widgets and the plain state records. Each ControlBinding method connects a
 * control's user signal to Act and registers a painter that copies the record back into the
 * control. Act runs the handler through the runner and then repaints, either through afterAction
 * or through this binding's own Paint. Paint runs every painter with painting_ set, so signals
 * raised by the repaint are not taken as user actions. Records are captured by reference, so each
 * one must outlive its control's connections and the binding's painters.
 */
#include "orvex/processing_ui/control_binding.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvex {

QString FromStd(const std::string &text) {
    return QString::fromStdString(text);
}

std::string ToStd(const QString &text) {
    return text.toStdString();
}

// The two buttons are stacked with no margin or spacing. Auto-repeat makes a held button emit
// clicked again and again. NoFocus leaves keyboard focus in the edit beside them.
TUpDown::TUpDown(QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    for (QToolButton *button : {up_, down_}) {
        button->setArrowType(button == up_ ? Qt::UpArrow : Qt::DownArrow);
        button->setFixedSize(16, 11);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
        QObject::connect(button, &QToolButton::clicked, this, [this, button] {
            // Stepped stays empty until ControlBinding::Spin sets it, and clicks are ignored until
            // then. The argument is true for the up arrow.
            if (Stepped) Stepped(button == up_);
        });
    }
}

// The new cell takes the edit's current parent, so the caller places the cell where the edit was
// meant to go. The trailing stretch keeps the edit and its spin together at the left.
QWidget *EditWithSpin(QLineEdit *edit, TUpDown *spin) {
    auto *cell = new QWidget(edit->parentWidget());
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    edit->setParent(cell);
    spin->setParent(cell);
    row->addWidget(edit);
    row->addWidget(spin);
    row->addStretch();
    return cell;
}

TRadioGroup::TRadioGroup(const QString &title, int maxItems, int columns, QWidget *parent)
    : QWidget(parent) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    box_ = new QGroupBox(title, this);
    outer->addWidget(box_);
    auto *grid = new QGridLayout(box_);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setVerticalSpacing(2);
    buttons_ = new QButtonGroup(this);
    // This is a ceiling division, and buttons fill each column from top to bottom. With maxItems 5
    // and columns 2, rows is 3: ids 0 to 2 go in column 0 and ids 3 to 4 in column 1. Each
    // button's id equals its index.
    const int rows = (maxItems + columns - 1) / columns;
    for (int i = 0; i < maxItems; ++i) {
        auto *button = new QRadioButton(box_);
        buttons_->addButton(button, i);
        grid->addWidget(button, i % rows, i / rows);
    }
}

void TRadioGroup::Paint(const ChoiceState &state) {
    box_->setEnabled(state.Enabled);
    const QList<QAbstractButton *> all = buttons_->buttons();
    // With nothing selected no button may stay checked.
    buttons_->setExclusive(false);
    for (int i = 0; i < all.size(); ++i) {
        // Lookup is by id, which equals the index by construction.
        QAbstractButton *button = buttons_->button(i);
        // Buttons past the record's items are hidden and keep their old caption.
        const bool offered = i < static_cast<int>(state.Items.size());
        button->setVisible(offered);
        if (offered) button->setText(FromStd(state.Items[static_cast<size_t>(i)]));
        // setChecked alone never emits idClicked. The blocker also stops toggled from reaching
        // other listeners during the repaint.
        const QSignalBlocker block(button);
        button->setChecked(i == state.ItemIndex);
    }
    buttons_->setExclusive(true);
}

ControlBinding::ControlBinding(Runner run, std::function<void()> afterAction)
    : run_(std::move(run)), afterAction_(std::move(afterAction)) {}

void ControlBinding::Act(const std::function<void()> &handler) {
    if (painting_) return; // a control changed by a repaint is not the user's action
    // Without a runner the handler runs bare, and its exceptions propagate to the caller.
    if (run_)
        run_(handler);
    else
        handler();
    // afterAction normally repaints every window. Without it, only the controls of this binding
    // are repainted.
    if (afterAction_)
        afterAction_();
    else
        Paint();
}

void ControlBinding::Paint() {
    painting_ = true;
    for (const auto &paint : painters_)
        paint();
    painting_ = false;
}

// Painters run in the order they were registered.
void ControlBinding::Painter(std::function<void()> paint) {
    painters_.push_back(std::move(paint));
}

void ControlBinding::Check(QAbstractButton *box, CheckState &state, std::function<void()> clicked) {
    // The binding listens to clicked, not toggled, so only user clicks write the record. isChecked
    // is read after Qt has already flipped the box.
    QObject::connect(box, &QAbstractButton::clicked, box, [this, box, &state, clicked] {
        Act([&state, box, &clicked] {
            state.Checked = box->isChecked();
            if (clicked) clicked();
        });
    });
    Painter([box, &state] {
        const QSignalBlocker block(box);
        box->setChecked(state.Checked);
        box->setEnabled(state.Enabled);
    });
}

void ControlBinding::Edit(QLineEdit *edit, EditState &state, std::vector<QWidget *> companions,
                          std::function<void()> edited) {
    // textEdited is not emitted by setText, and the painting_ check guards it as well. The text is
    // stored on every keystroke, but Act runs, and with it the repaint, only when an edited
    // handler is given.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [this, edit, &state, edited] {
        if (painting_) return;
        state.Text = ToStd(edit->text());
        if (edited) Act(edited);
    });
    Painter([edit, &state, companions] {
        // Comparing first avoids calling setText on unchanged text, which would otherwise reset
        // the cursor while the user types.
        if (edit->text() != FromStd(state.Text)) {
            const QSignalBlocker block(edit);
            edit->setText(FromStd(state.Text));
        }
        edit->setEnabled(state.Enabled);
        // Companions such as the label and spin follow the edit's enabling.
        for (QWidget *companion : companions)
            companion->setEnabled(state.Enabled);
    });
}

void ControlBinding::Choice(TRadioGroup *group, ChoiceState &state, std::function<void()> clicked) {
    // The id passed by idClicked is the button's index, so it is stored directly as ItemIndex.
    QObject::connect(group->Buttons(), &QButtonGroup::idClicked, group,
                     [this, &state, clicked](int id) {
                         Act([&state, id, &clicked] {
                             state.ItemIndex = id;
                             if (clicked) clicked();
                         });
                     });
    Painter([group, &state] { group->Paint(state); });
}

void ControlBinding::Choice(QComboBox *list, ChoiceState &state, std::function<void()> clicked) {
    // activated is emitted only on user selection, not by setCurrentIndex.
    QObject::connect(list, &QComboBox::activated, list, [this, &state, clicked](int index) {
        Act([&state, index, &clicked] {
            state.ItemIndex = index;
            if (clicked) clicked();
        });
    });
    Painter([list, &state] {
        // The blocker keeps clear, addItems and setCurrentIndex from emitting currentIndexChanged
        // during the repaint.
        const QSignalBlocker block(list);
        QStringList items;
        for (const std::string &item : state.Items)
            items << FromStd(item);
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->itemText(i);
        // The list is rebuilt only when its texts differ. If ["a","b"] is shown and the record
        // holds ["a","b"], only the index is updated.
        if (shown != items) {
            list->clear();
            list->addItems(items);
        }
        list->setCurrentIndex(state.ItemIndex);
        list->setEnabled(state.Enabled);
    });
}

void ControlBinding::Spin(TUpDown *spin, std::function<void(bool up)> stepped) {
    // This replaces any earlier Stepped. Capturing by reference in the inner lambda is valid
    // because Act runs the handler before it returns.
    spin->Stepped = [this, stepped](bool up) { Act([&] { stepped(up); }); };
}

void ControlBinding::Action(QAbstractButton *button, std::function<void()> clicked) {
    QObject::connect(button, &QAbstractButton::clicked, button, [this, clicked] { Act(clicked); });
}

} // namespace orvex
