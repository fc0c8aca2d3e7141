/*
 * The main window of the workbench: an MDI area of Edit Data windows, with menus, a toolbar and a
 * popup menu over its free area, whose commands mostly run through Guarded so that RunCommand
 * reports their failures with prompts_. Tool windows are handed in later through SetToolWindow,
 * which keeps them in tools_, filters their events here and re-enables the commands that need
 * them. Showing a process, relief, map or communication tool hides this window, and eventFilter
 * shows it again when that tool hides. Edit commands act on whatever widget has focus: every
 * command for text controls, Copy and Select All for tables.
 */
#include "orvex/app/main_form.h"

#include "orvex/app/edit_data_form.h"
#include "orvex/app/error_handler.h"
#include "orvex/app/help_viewer.h"
#include "orvex/files.h"
#include "orvex/survey/save.h"
#include "orvex/survey/worksheet.h"
#include "orvex/text.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <filesystem>

namespace orvex {

namespace {

// Pairs of a label and a pattern, all joined by '|'.
const char *const kOpenFilter = "Profiling OrtGrid (*.prf)|*.prf|Profiling ChaosGrid (*.cpr)|*.cpr|"
                                "SSounding OrtGrid (*.sdg)|*.sdg|SSounding ChaosGrid (*.csd)|*.csd|"
                                "Surfer Data File (*.dat)|*.dat|Surfer Grid File (*.grd)|*.grd|"
                                "Kav Data Files (*.kav)|*.kav|All files (*.*)|*.*";
// The pair of kOpenFilter that the Open dialog starts with, given as an index into those pairs.
constexpr int kOpenSurveyFilter = 7;
// Both Save As and Export offer these two pairs; Export sets no starting index.
const char *const kSaveFilter = "MS Excel files (*.xls)|*.xls|Kav Data Files (*.kav)|*.kav";
constexpr int kSaveSurveyFilter = 2;

// The enumerators are the indices into edit_ and the values passed to EditCommand and
// RunEditAction; BuildMenus puts a separator before SelectAll, the last one.
enum EditAction { Undo, Cut, Copy, Paste, SelectAll };

// The standard editing actions of a text control.
template <typename TextControl> void RunEditAction(TextControl &control, int which) {
    // Any value other than Undo, Cut, Copy and Paste selects all, so SelectAll is reached through
    // the default.
    switch (which) {
    case Undo:
        control.undo();
        break;
    case Cut:
        control.cut();
        break;
    case Copy:
        control.copy();
        break;
    case Paste:
        control.paste();
        break;
    default:
        control.selectAll();
        break;
    }
}

// The selected cells of a table as tab-separated lines, as spreadsheets paste them.
QString SelectedCells(const QAbstractItemView &view) {
    const QItemSelection selection = view.selectionModel()->selection();
    if (selection.isEmpty()) return {};
    // The bounding box of all selected ranges. For example, rows 2 to 3 in column 1 plus row 5 in
    // column 4 give top 2, bottom 5, left 1 and right 4.
    int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
    for (const QItemSelectionRange &range : selection) {
        top = std::min(top, range.top());
        bottom = std::max(bottom, range.bottom());
        left = std::min(left, range.left());
        right = std::max(right, range.right());
    }
    QString text;
    const QAbstractItemModel &model = *view.model();
    // Every cell of the box is visited so the columns line up, and a cell that is not selected
    // adds an empty field. In the example above, row 4 becomes three tabs and a newline.
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            const QModelIndex index = model.index(row, column);
            if (view.selectionModel()->isSelected(index)) text += index.data().toString();
            // Each row ends with '\n', the last row too.
            text += column < right ? '\t' : '\n';
        }
    }
    return text;
}

} // namespace

// BuildMenus must run first, because the toolbar and the popup reuse its actions.
// UpdateToolCommands then disables the tool commands until SetToolWindow registers their windows.
TMainForm::TMainForm(Prompts &prompts, ChannelFrequencyFn frequency, QWidget *parent)
    : QMainWindow(parent), prompts_(prompts), frequency_(std::move(frequency)) {
    setObjectName("TMainForm");
    setWindowTitle("Orvex");
    setWindowIcon(QIcon(":/icons/orvex.svg"));
    setProperty("helpTopic", kMainHelpTopic);
    setMinimumWidth(250);

    mdi_ = new QMdiArea(this);
    mdi_->setObjectName("MdiArea");
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lets eventFilter open the popup menu on a right click in the area not covered by child
    // windows.
    mdi_->viewport()->installEventFilter(this);
    setCentralWidget(mdi_);

    BuildMenus();
    BuildToolBar();
    BuildPopupMenu();
    UpdateToolCommands();

    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::ApplicationShortcut);
    connect(help, &QShortcut::activated, this, &TMainForm::ShowHelpForActiveWindow);
    // Edit actions are recomputed whenever focus moves anywhere in the application; the destructor
    // removes this connection.
    connect(qApp, &QApplication::focusChanged, this, [this] { UpdateEditActions(); });
    UpdateEditActions();

    // Centred on the screen at start.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // For example, an available area of 1280x800 gives min(1180, 1240) = 1180 by min(760, 760) =
    // 760. The move then centres it.
    resize(std::min(1180, screen.width() - 40), std::min(760, screen.height() - 40));
    move(screen.center() - rect().center());
}

// The children are destroyed after this part of the window: focus moving away
// from a dying child must no longer reach UpdateEditActions of a window that is
// already gone.
TMainForm::~TMainForm() {
    // Removes every connection from the application object to this window, focusChanged among
    // them.
    QObject::disconnect(qApp, nullptr, this, nullptr);
}

// Each action is a child of this window and lives as long as it does. An icon name selects the
// resource ":/icons/NAME.svg". A null icon leaves the action without an icon, and an empty hint
// keeps the default tooltip.
QAction *TMainForm::MakeAction(const char *name, const QString &text, const QKeySequence &shortcut,
                               const QString &hint, const char *icon) {
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    if (!hint.isEmpty()) action->setToolTip(hint);
    if (icon) action->setIcon(QIcon(QString(":/icons/%1.svg").arg(icon)));
    return action;
}

// The command is copied into the connection, so a temporary lambda from the caller stays valid
// after BuildMenus returns.
void TMainForm::Guarded(QAction *action, const std::function<void()> &command) {
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(prompts_, command); });
}

void TMainForm::BuildMenus() {
    new_ = MakeAction("Action_New", "&New", {}, "Create new document", "new");
    open_ = MakeAction("Action_Open", "&Open...", QKeySequence(Qt::CTRL | Qt::Key_O),
                       "Open document", "open");
    saveAs_ = MakeAction("Action_SaveAs", "&Save As", QKeySequence(Qt::CTRL | Qt::Key_S), "Save As",
                         "saveas");
    export_ = MakeAction("Action_Export", "Export...");
    print_ = MakeAction("Action_Print", "&Print...", {}, "Print document", "print");
    exit_ = MakeAction("Action_Exit", "&Exit", QKeySequence(Qt::ALT | Qt::Key_X));
    // Created disabled; nothing in the program enables them.
    new_->setEnabled(false);
    saveAs_->setEnabled(false);
    print_->setEnabled(false);
    Guarded(new_, [this] { New(); });
    Guarded(open_, [this] { Open(); });
    Guarded(saveAs_, [this] { SaveAs(); });
    Guarded(export_, [this] { Export(); });
    Guarded(print_, [this] { Print(); });
    connect(exit_, &QAction::triggered, this, &QWidget::close);

    QMenu *file = menuBar()->addMenu("&File");
    file->setObjectName("Menu_File");
    file->addActions({new_, open_, saveAs_, export_});
    file->addSeparator();
    file->addAction(print_);
    file->addSeparator();
    file->addAction(exit_);

    edit_[Undo] = MakeAction("Action_Undo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z));
    edit_[Cut] = MakeAction("Action_Cut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    edit_[Copy] = MakeAction("Action_Copy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_Insert));
    edit_[Paste] = MakeAction("Action_Paste", "&Paste", QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    edit_[SelectAll] = MakeAction("Action_SelectAll", "Select &All");
    QMenu *edit = menuBar()->addMenu("&Edit");
    edit->setObjectName("Menu_Edit");
    // Each action is connected with its own index, so EditCommand receives the matching EditAction
    // value.
    for (int i = 0; i < static_cast<int>(edit_.size()); ++i) {
        connect(edit_[i], &QAction::triggered, this, [this, i] { EditCommand(i); });
        if (i == SelectAll) edit->addSeparator();
        edit->addAction(edit_[i]);
    }
    // Enablement is refreshed just before the menu opens, in case focus changed without a signal
    // reaching this window.
    connect(edit, &QMenu::aboutToShow, this, &TMainForm::UpdateEditActions);

    communication_ =
        MakeAction("Action_Communication", "&Communication...", QKeySequence(Qt::CTRL | Qt::Key_L),
                   "Communication", "communication");
    diagram_ = MakeAction("Action_DiagramProcess", "&Diagram Process...", {}, "Diagram process",
                          "diagram");
    section_ = MakeAction("Action_SectionProcess", "&Section Process...",
                          QKeySequence(Qt::CTRL | Qt::Key_S), "Section process", "section");
    map_ = MakeAction("Action_MapProcess", "&Map Process...", QKeySequence(Qt::CTRL | Qt::Key_M),
                      "Map process", "map");
    relief_ = MakeAction("Action_ReliefSection", "&Relief Section...",
                         QKeySequence(Qt::CTRL | Qt::Key_R), "Relief Section", "relief");
    createMaps_ =
        MakeAction("Action_CreateMaps", "Create M&ulti Map Documents...",
                   QKeySequence(Qt::CTRL | Qt::Key_3), "Create Multi Map Document", "multimap");
    Guarded(communication_, [this] { ShowToolWindow(ToolWindow::Communication); });
    // ProcessCommand takes the kind (0 for Map, 1 for Section and Diagram) and an output format (1
    // only for Diagram).
    Guarded(map_, [this] { ProcessCommand(0, 0); });
    Guarded(section_, [this] { ProcessCommand(1, 0); });
    Guarded(diagram_, [this] { ProcessCommand(1, 1); });
    Guarded(relief_, [this] { ShowToolWindow(ToolWindow::ReliefSection); });
    Guarded(createMaps_, [this] { ShowToolWindow(ToolWindow::CreateMaps); });
    QMenu *tools = menuBar()->addMenu("&Tools");
    tools->setObjectName("Menu_Tools");
    tools->addAction(communication_);
    tools->addSeparator();
    tools->addActions({diagram_, section_, map_});
    tools->addSeparator();
    tools->addActions({relief_, createMaps_});

    processOptions_ = MakeAction("Action_ProcessOptions", "&Process Options...");
    portSettings_ = MakeAction("Action_PortSettings", "P&ort Settings...");
    Guarded(processOptions_, [this] { ShowModalTool(ToolWindow::ProcessOptions); });
    Guarded(portSettings_, [this] { ShowBesideTool(ToolWindow::PortSettings); });
    QMenu *options = menuBar()->addMenu("&Options");
    options->setObjectName("Menu_Options");
    options->addActions({processOptions_, portSettings_});

    QMenu *window = menuBar()->addMenu("&Window");
    window->setObjectName("Menu_Window");
    QAction *cascade = MakeAction("Action_Cascade", "&Cascade");
    QAction *tileH = MakeAction("Action_TileHorizontally", "Tile &Horizontally");
    QAction *tileV = MakeAction("Action_TileVertically", "&Tile Vertically");
    QAction *minimize = MakeAction("Action_MinimizeAll", "&Minimize All");
    // Cascading is left to the MDI area, while tiling uses TileChildren's own layout.
    connect(cascade, &QAction::triggered, mdi_, &QMdiArea::cascadeSubWindows);
    connect(tileH, &QAction::triggered, this, [this] { TileChildren(Qt::Horizontal); });
    connect(tileV, &QAction::triggered, this, [this] { TileChildren(Qt::Vertical); });
    connect(minimize, &QAction::triggered, this, [this] {
        for (QMdiSubWindow *child : mdi_->subWindowList())
            child->showMinimized();
    });
    window->addActions({cascade, tileH, tileV, minimize});

    QMenu *help = menuBar()->addMenu("&Help");
    help->setObjectName("Menu_Help");
    QAction *contents = MakeAction("Action_HelpContents", "Contents");
    QAction *about = MakeAction("Action_About", "About...");
    connect(contents, &QAction::triggered, this, [this] { HelpViewer()->ShowContents(); });
    Guarded(about, [this] { ShowModalTool(ToolWindow::About); });
    help->addActions({contents, about});
}

void TMainForm::BuildToolBar() {
    QToolBar *bar = addToolBar("Tools");
    bar->setObjectName("ToolBar");
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(32, 32));
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    // mid(7) drops the seven characters of "Action_", so "Action_Open" gives a button named
    // "ToolButton_Open".
    const auto button = [bar](QAction *action) {
        bar->addAction(action);
        if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(action))) {
            b->setFixedSize(39, 38);
            b->setAutoRaise(true);
            b->setObjectName("ToolButton_" + action->objectName().mid(7));
        }
    };
    button(new_);
    button(open_);
    button(saveAs_);
    bar->addSeparator();
    button(print_);
    bar->addSeparator();
    button(diagram_);
    button(section_);
    button(map_);
    bar->addSeparator();
    button(relief_);
    button(createMaps_);
    bar->addSeparator();
    button(communication_);
}

void TMainForm::BuildPopupMenu() {
    popup_ = new QMenu(this);
    popup_->setObjectName("PopupMenu_Main");
    // Its own entry: the text differs from the Options menu's, and it does nothing too.
    popupPortSettings_ = MakeAction("Action_PopupPortSettings", "&Po&rt Settings...");
    Guarded(popupPortSettings_, [this] { ShowBesideTool(ToolWindow::PortSettings); });
    // processOptions_ and the tool actions are the same objects as in the menus, so
    // UpdateToolCommands enables or disables them here as well.
    popup_->addActions({processOptions_, popupPortSettings_});
    popup_->addSeparator();
    popup_->addAction(communication_);
    popup_->addSeparator();
    popup_->addActions({diagram_, section_, map_, relief_, createMaps_});
    popup_->addSeparator();
    popup_->addAction(exit_);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event) {
    // Context menu events are handled only on the MDI viewport. Every other event reaching this
    // filter comes from a tool window registered by SetToolWindow or a modal tool.
    if (watched == mdi_->viewport() && event->type() == QEvent::ContextMenu) {
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        // Only the free area: a click on a child window is the child's own.
        if (mdi_->viewport()->childAt(menuEvent->pos()) == nullptr) {
            popup_->popup(menuEvent->globalPos());
            return true;
        }
        return false;
    }
    // The frame of a window shown for the first time comes from the window
    // manager only after the window is on screen.
    if (event->type() == QEvent::Show && !event->spontaneous())
        for (int delay : {50, 250, 1000})
            QTimer::singleShot(delay, this, [this] { RedockIfFramesChanged(); });
    // A tool window that closes hands the screen back to the main window.
    if (event->type() == QEvent::Hide && !event->spontaneous() && !isVisible())
        for (ToolWindow which : {ToolWindow::Communication, ToolWindow::CommonProcess,
                                 ToolWindow::ReliefSection, ToolWindow::CreateMaps})
            if (watched == Tool(which)) show();
    return QMainWindow::eventFilter(watched, event);
}

// Closing the help viewer first keeps it from outliving the main window. The quit ends the program
// even while tool windows are still open.
void TMainForm::closeEvent(QCloseEvent *event) {
    if (help_) help_->close();
    QMainWindow::closeEvent(event);
    QCoreApplication::quit();
}

// ---- File commands ------------------------------------------------------------

TEditDataForm *TMainForm::AddEditData(const QString &caption) {
    // Each window gets its own copy of the channel frequency function and, being a subwindow, is
    // owned by the MDI area.
    auto *form = new TEditDataForm(frequency_);
    form->setWindowTitle(caption);
    QMdiSubWindow *child = mdi_->addSubWindow(form);
    child->setAttribute(Qt::WA_DeleteOnClose); // frees the window's survey with it
    // Large enough to read the grid, small enough to leave the frame visible.
    const QSize area = mdi_->viewport()->size();
    // The size is held between 320x200 and the viewport less 24 pixels. A 900x500 viewport gives
    // 876x476, and a 300x150 viewport gives 320x200.
    child->resize(QSize(1000, 640).boundedTo(area - QSize(24, 24)).expandedTo(QSize(320, 200)));
    child->show();
    mdi_->setActiveSubWindow(child);
    return form;
}

void TMainForm::New() {
    // A window with no caption and no survey loaded.
    AddEditData(QString());
}

void TMainForm::Open() {
    FileDialogRequest request;
    request.title = "Open File";
    request.filter = kOpenFilter;
    request.filterIndex = kOpenSurveyFilter;
    request.allowMultiple = true;
    // Whatever list the dialog returns goes straight to OpenFiles; an empty list opens nothing.
    OpenFiles(prompts_.OpenFiles(request));
}

void TMainForm::OpenFiles(const std::vector<std::string> &files) {
    // Names are bytes: each is loaded as given (made absolute), whatever its
    // encoding; the caption shows it as well as it decodes. What cannot be
    // opened is named afterwards with the reason.
    std::string refused;
    for (const std::string &file : files) {
        if (const std::string why = NotAFileReason(file); !why.empty()) {
            refused += "\n" + QFile::decodeName(QByteArray::fromStdString(file)).toStdString() +
                       ": " + why;
            continue;
        }
        // Run in /work, "data/../a.kav" becomes "/work/a.kav", so the window knows the file by a
        // full path.
        const std::string path = std::filesystem::absolute(file).lexically_normal().string();
        // The window is added and made active before its survey loads.
        AddEditData(QFile::decodeName(QByteArray::fromStdString(path)))->LoadSurvey(path);
    }
    if (!refused.empty())
        prompts_.Warn("These files could not be opened:" + refused);
}

void TMainForm::SaveAs() {
    TEditDataForm *form = ActiveEditData();
    if (!form) return;
    FileDialogRequest request;
    request.filter = kSaveFilter;
    request.filterIndex = kSaveSurveyFilter;
    request.overwritePrompt = true;
    const std::optional<std::string> name = prompts_.SaveFile(request);
    if (!name) return;
    // Edits made in the grid are written into the survey before it is copied to disk.
    form->ApplyEditsToSurvey();
    // With nothing written (no legacy source to copy) the window and its marks stay.
    if (!SaveSurveyCopy(form->Records().Data, *name)) return;
    // The subwindow deletes itself on close, and form with it, so form must not be used after this
    // line. The saved file is then opened in a fresh window.
    if (auto *child = qobject_cast<QMdiSubWindow *>(form->parentWidget())) child->close();
    OpenFiles({*name});
}

void TMainForm::Export() {
    FileDialogRequest request;
    request.filter = kSaveFilter;
    request.overwritePrompt = true;
    const std::optional<std::string> chosen = prompts_.SaveFile(request);
    if (!chosen) return;
    // ChangeExtension gives the name that is written. When it differs from the name chosen, the
    // dialog's overwrite prompt did not cover it, hence the check below.
    const std::string name = ChangeExtension(*chosen, ".xls");
    TEditDataForm *form = ActiveEditData();
    // The dialog comes before this check, so without an Edit Data window the chosen name is simply
    // dropped.
    if (!form) return;
    // The dialog asked about the name as chosen; a different file the new
    // extension would replace is asked about here.
    if (name != *chosen && FileExists(name) &&
        prompts_.Message({MessageType::Confirmation,
                          name + " already exists.\nDo you want to replace it?", "",
                          ButtonYes | ButtonNo}) != ModalResult::Yes)
        return;
    ExportGridToExcel(form->Grid(), name);
    prompts_.Inform("Export Successfully Comlited!");
}

void TMainForm::Print() {
    // The chosen printer is opened as a text device and closed again: nothing is printed.
    prompts_.Print();
}

// The current subwindow is null when there is none, and the cast is null when its widget is not an
// Edit Data form.
TEditDataForm *TMainForm::ActiveEditData() const {
    QMdiSubWindow *child = mdi_->currentSubWindow();
    return child ? qobject_cast<TEditDataForm *>(child->widget()) : nullptr;
}

std::vector<TEditDataForm *> TMainForm::EditDataWindows() const {
    std::vector<TEditDataForm *> forms;
    for (QMdiSubWindow *child : mdi_->subWindowList())
        if (auto *form = qobject_cast<TEditDataForm *>(child->widget())) forms.push_back(form);
    return forms;
}

// ---- Tool commands -------------------------------------------------------------

void TMainForm::SetToolWindow(ToolWindow which, QWidget *window) {
    // tools_ and toolFrames_ are both indexed by the ToolWindow value. Passing null clears the
    // entry and installs no filter.
    tools_[static_cast<size_t>(which)] = window;
    if (window) window->installEventFilter(this);
    UpdateToolCommands();
}

void TMainForm::SetSurferAvailable(bool available) {
    surferAvailable_ = available;
    UpdateToolCommands();
}

void TMainForm::UpdateToolCommands() {
    // Each command is enabled only once its window is registered. Relief Section and Create Maps
    // also need surferAvailable_.
    const bool process = Tool(ToolWindow::CommonProcess) != nullptr;
    communication_->setEnabled(Tool(ToolWindow::Communication) != nullptr);
    diagram_->setEnabled(process);
    section_->setEnabled(process);
    map_->setEnabled(process);
    relief_->setEnabled(surferAvailable_ && Tool(ToolWindow::ReliefSection));
    createMaps_->setEnabled(surferAvailable_ && Tool(ToolWindow::CreateMaps));
    processOptions_->setEnabled(Tool(ToolWindow::ProcessOptions) != nullptr);
}

void TMainForm::RedockIfFramesChanged() {
    // A move event through a window's handle brings the frame its widget knows up
    // to date (a widget learns its frame only when it is moved or resized) and
    // lets the widget place its companions.
    const auto moved = [](QWidget *window) {
        // Old and new positions are the same, so the window is told where it already stands.
        QMoveEvent move(window->windowHandle()->position(), window->windowHandle()->position());
        QCoreApplication::sendEvent(window->windowHandle(), &move);
    };
    bool changed = false;
    for (size_t i = 0; i < tools_.size(); ++i) {
        QWidget *window = tools_[i];
        if (!window || !window->isVisible() || !window->windowHandle()) continue;
        const QMargins frame = window->windowHandle()->frameMargins();
        // Only windows whose frame margins changed since the last check are handled again.
        if (frame == toolFrames_[i]) continue;
        toolFrames_[i] = frame;
        changed = true;
        moved(window);
        // Placed before its frame was known, the window may stand elsewhere than
        // its widget believes: placing it again where it believes puts it there.
        const QPoint at = window->pos();
        // Moving down one pixel and back gives two real moves, where a move to the position it
        // already has would not be carried out.
        window->move(at + QPoint(0, 1));
        window->move(at);
    }
    // When no frame changed, companions were already placed and are left alone.
    if (!changed) return;
    // Each group's leading window places its companions whenever it moves.
    for (ToolWindow lead : {ToolWindow::CommonProcess, ToolWindow::CreateMaps,
                            ToolWindow::ReliefSection, ToolWindow::Communication})
        if (QWidget *window = Tool(lead); window && window->isVisible() && window->windowHandle())
            moved(window);
}

// Returns quietly when the tool is not registered. Otherwise the main window hides first and
// pending events run, so the hide takes effect before the tool appears; eventFilter brings the
// main window back when the tool hides.
void TMainForm::ShowToolWindow(ToolWindow which) {
    QWidget *window = Tool(which);
    if (!window) return;
    hide();
    QCoreApplication::processEvents();
    window->show();
    window->raise();
    window->activateWindow();
}

void TMainForm::ShowBesideTool(ToolWindow which) {
    QWidget *window = Tool(which);
    if (!window) return;
    // Shown over the main window, it stays over it when the main window is clicked.
    window->winId();
    if (QWindow *handle = window->windowHandle()) {
        winId();
        handle->setTransientParent(windowHandle());
    }
    window->show();
    window->raise();
    window->activateWindow();
}

// processKind_ is kept for whoever reads it later. outputFormat_ is called only when it has been
// set.
void TMainForm::ProcessCommand(uint8_t kind, int outputFormat) {
    if (!Tool(ToolWindow::CommonProcess)) return;
    processKind_ = kind;
    if (outputFormat_) outputFormat_(outputFormat);
    ShowToolWindow(ToolWindow::CommonProcess);
}

// Dialogs run their own exec. Other widgets are made application modal and held in a local event
// loop until they hide or are destroyed.
void TMainForm::ShowModalTool(ToolWindow which) {
    QWidget *window = Tool(which);
    if (!window) return;
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        dialog->exec();
        return;
    }
    // A window that is not a dialog is shown modally until it hides.
    QEventLoop loop;
    // The guard becomes null if the window is deleted during the loop; the Destroy event has
    // already ended the loop then.
    QPointer<QWidget> guard(window);
    struct HideWatcher : QObject {
        QEventLoop &loop;
        explicit HideWatcher(QEventLoop &l) : loop(l) {}
        bool eventFilter(QObject *, QEvent *e) override {
            if (e->type() == QEvent::Hide || e->type() == QEvent::Destroy) loop.quit();
            return false;
        }
    } watcher(loop);
    window->installEventFilter(&watcher);
    // The earlier modality is put back afterwards, so later non-modal showings behave as before.
    const Qt::WindowModality before = window->windowModality();
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    loop.exec();
    if (guard) {
        guard->removeEventFilter(&watcher);
        guard->setWindowModality(before);
    }
}

// ---- Edit and window commands --------------------------------------------------

void TMainForm::UpdateEditActions() {
    // With no focus widget, both tests fail and every edit action is disabled.
    QWidget *focus = QApplication::focusWidget();
    const bool text = qobject_cast<QLineEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus) ||
                      qobject_cast<QTextEdit *>(focus);
    const bool table = qobject_cast<QAbstractItemView *>(focus) != nullptr;
    for (int i = 0; i < static_cast<int>(edit_.size()); ++i)
        edit_[i]->setEnabled(text || (table && (i == Copy || i == SelectAll)));
}

void TMainForm::EditCommand(int which) {
    QWidget *focus = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        RunEditAction(*line, which);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        RunEditAction(*plain, which);
    else if (auto *rich = qobject_cast<QTextEdit *>(focus))
        RunEditAction(*rich, which);
    else if (auto *view = qobject_cast<QAbstractItemView *>(focus)) {
        // Undo, Cut and Paste do nothing on a table, matching the actions UpdateEditActions
        // disables.
        if (which == Copy) QApplication::clipboard()->setText(SelectedCells(*view));
        if (which == SelectAll) view->selectAll();
    }
}

void TMainForm::TileChildren(Qt::Orientation orientation) {
    std::vector<QMdiSubWindow *> children;
    for (QMdiSubWindow *child : mdi_->subWindowList())
        if (child->isVisible() && !child->isMinimized()) children.push_back(child);
    // Hidden and minimized subwindows are left as they are and do not take a share of the area.
    if (children.empty()) return;
    const QRect area = mdi_->viewport()->rect();
    const int n = static_cast<int>(children.size());
    for (int i = 0; i < n; ++i) {
        // showNormal restores maximized windows, which would otherwise not take the geometry set
        // below.
        children[i]->showNormal();
        // Horizontal tiling stacks full-width windows one above another.
        if (orientation == Qt::Horizontal) {
            // Integer division spreads the leftover pixels. With n = 3 and a height of 601 the
            // bands are 0 to 200, 200 to 400 and 400 to 601.
            const int top = area.height() * i / n, bottom = area.height() * (i + 1) / n;
            children[i]->setGeometry(0, top, area.width(), bottom - top);
        } else {
            const int left = area.width() * i / n, right = area.width() * (i + 1) / n;
            children[i]->setGeometry(left, 0, right - left, area.height());
        }
    }
}

// ---- Help ----------------------------------------------------------------------

THelpViewer *TMainForm::HelpViewer() {
    // Created on first use, as a child of this window, so closeEvent can find and close it.
    if (!help_) help_ = new THelpViewer(this);
    return help_;
}

void TMainForm::ShowHelpForActiveWindow() {
    int topic = 0;
    QWidget *widget = QApplication::focusWidget();
    if (!widget) widget = QApplication::activeWindow();
    // Walks from the focused widget, or else the active window, up through its parents to the
    // first one with a positive helpTopic. A missing property reads as 0, and kMainHelpTopic is
    // used when none is found.
    for (; widget && topic <= 0; widget = widget->parentWidget())
        topic = widget->property("helpTopic").toInt();
    HelpViewer()->ShowTopic(topic > 0 ? topic : kMainHelpTopic);
}

} // namespace orvex
