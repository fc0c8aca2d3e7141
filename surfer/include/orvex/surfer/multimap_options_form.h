// The Multi Map Options window: the layout and 3D-view settings of a
// multi-map page, shown directly below the Create Maps window. It stores
// nothing of its own: its controls are a MultiMapOptionsControls record that
// the multi-map build reads when it runs.
#pragma once

#include "orvex/processing_ui/snap_back.h"
#include "orvex/prompts.h"
#include "orvex/surfer/multimap.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace orvex {

class TForm_MMOptions : public QWidget {
    Q_OBJECT
public:
    explicit TForm_MMOptions(Prompts &prompts, QWidget *parent = nullptr);

    // The controls as the build reads them.
    const MultiMapOptionsControls &Controls() const { return controls_; }
    // The number of files chosen in the Create Maps window's last dialog:
    // "Number of Rows" takes it now and whenever the window is shown.
    void SetFilesChosen(int count);
    // The window it snaps back below after the user moves or sizes it.
    void SetAnchor(std::function<QWidget *()> anchor) { anchor_ = std::move(anchor); }
    // Below the anchor: same left edge, top at the anchor's bottom.
    void PlaceBelowAnchor();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *AddEdit(QGridLayout *grid, int row, const char *label, const char *editName,
                       const char *upDownName, EditState &state,
                       const std::function<void(bool)> &step, QLabel **labelOut = nullptr);
    void Step(const std::function<void()> &rule);
    void Refresh();

    Prompts &prompts_;
    MultiMapOptionsControls controls_;
    int filesChosen_ = 0;
    std::function<QWidget *()> anchor_;
    SnapBack snapBack_{this, [this] { PlaceBelowAnchor(); }};

    QLineEdit *rows_, *columns_, *xSpace_, *ySpace_, *rotation_, *tilt_, *distance_;
    QCheckBox *apply_;
    QRadioButton *perspective_, *orthographic_;
    std::vector<QWidget *> viewControls_;
};

} // namespace orvex
