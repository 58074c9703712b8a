#pragma once

#include <QMainWindow>

class AppSettings;
class DiskMonitorService;
class MainWindowView;
class QToolBar;
class SheetChain;
class TintedButton;

// The console window: one QMainWindow, created once and shown and raised on request. It
// holds the root view, the toolbar with the settings button (shown with the console page)
// and the sheet chain that presents the console's modal sheets (see SheetChain for adding
// one). Closing it only hides it; the application keeps running.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(DiskMonitorService& monitor, AppSettings& settings, QWidget* parent = nullptr);
    ~MainWindow() override;

    MainWindowView* view() const { return m_view; }
    SheetChain& sheets() const { return *m_sheets; }
    TintedButton* settingsButton() const { return m_settingsButton; }

    // Shows the window, brings it to the front and gives it the keyboard.
    void showAndRaise();

    // Puts the window on screen first and then brings its pages up to date, before the
    // window's first picture is drawn.
    void setVisible(bool visible) override;

private:
    void applyToolbar();

    AppSettings& m_settings;
    MainWindowView* m_view;
    QToolBar* m_toolbar;
    TintedButton* m_settingsButton;
    SheetChain* m_sheets;
};
