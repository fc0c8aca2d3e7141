// The Relief Section window: picks a section grid, a topographic profile and
// the output document, and runs the relief section builder; "Preview Relief"
// draws the profile into the View window, which sits just above this window
// and follows it. A thin view on ReliefFormControls and TRSection.
#pragma once

#include "orvex/prompts.h"
#include "orvex/relief/relief_form_state.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvex {

// The View window as the preview sees it: the window, its picture, and the
// call that repaints the picture after drawing.
struct PreviewSurface {
    QWidget *window = nullptr;
    std::function<QImage &()> image;
    std::function<void()> imageChanged;
};

// Draws the preview's curve (blue) and topographic points (red circles filled
// white) on a white picture of the drawing's size.
QImage PaintPreview(const GraphDrawing &drawing);

class TRelSecForm : public QWidget {
    Q_OBJECT
public:
    // `loadOptions` gives the map-server options at the start of each run.
    TRelSecForm(SurferContext &surfer, Prompts &prompts, PreviewSurface view,
                std::function<TKavSurfOpt()> loadOptions, QWidget *parent = nullptr);

    TRSection &Section() { return section_; }
    TGraph &Graph() { return graph_; }
    const ReliefFormControls &Controls() const { return controls_; }

    // The events, as the buttons and lists raise them.
    void GridButton();
    void TopoButton();
    void OutButton();
    void MethodChanged(int index);
    void PreviewClicked(bool on);
    void Spin(bool relief, bool up);
    void Process();

protected:
    void moveEvent(QMoveEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void Guarded(const std::function<void()> &command);
    void Repaint();
    void PlaceView();
    void ClosePreview();

    Prompts &prompts_;
    PreviewSurface view_;
    std::function<TKavSurfOpt()> loadOptions_;
    TRSection section_;
    TGraph graph_;
    ReliefFormControls controls_;
    char separator_;

    QLineEdit *gridFile_, *xMin_, *xMax_, *yMin_, *yMax_, *sCoef_;
    QToolButton *gridButton_, *sCoefUp_, *sCoefDown_;
    QLabel *relLabel_;
    QLineEdit *relFile_;
    QToolButton *relButton_;
    QComboBox *method_;
    QLineEdit *xMinRel_, *xMaxRel_, *yMinRel_, *yMaxRel_, *sCoefRel_, *numCol_, *outFile_;
    QToolButton *sCoefRelUp_, *sCoefRelDown_, *outButton_;
    QCheckBox *preview_;
    QPushButton *process_, *close_;
};

} // namespace orvex
