#pragma once

#include <QObject>

// What the main window is doing, held in one place: whether the addresses last pasted or dropped
// are still being taken in, where a conversion run stands, and whether the window is going. The
// window's controls follow this state (which commands it offers is decided here); nothing reads
// a control or another flag to learn it.
//
//   Run:    Idle --startRun--> Converting --requestStop--> Unwinding --finishRun--> Idle
//           (Converting --finishRun--> Idle when the run ends by itself; closing the window
//           stops the run but leaves the state Converting: the window is going.)
//   Closing: off --requestClose--> on --startRun--> off: the window is going, closed by Exit
//           (after its Stop) or by the close box, and nobody is left to tell how a run ended.
//   Adding: off --startAdding--> on --finishAdding--> off, in any run state.
//   Listing (while adding): off --startListing--> on --finishListing--> off: the resolver reads
//           a playlist or channel, and Stop (or Escape) ends the reading.
class MainWindowState final : public QObject {
    Q_OBJECT
public:
    enum class Run { Idle, Converting, Unwinding };

    explicit MainWindowState(QObject* parent = nullptr);

    Run run() const { return m_run; }
    bool isAdding() const { return m_adding; }
    bool isListing() const { return m_listing; }
    bool closeRequested() const { return m_closeRequested; }

    void startAdding();
    void finishAdding();
    void startListing();
    void finishListing();
    void startRun();
    void requestStop();
    void requestClose();
    void finishRun();

    // What the window offers now. Adding waits for the addresses before and for a run, but not
    // for a stopped run that is unwinding; the list is edited only while no run holds it; Convert
    // is offered again as soon as Stop was pressed, though it starts nothing until the stopped
    // run has unwound.
    bool canAddAddresses() const { return !m_adding && m_run != Run::Converting; }
    bool canEditList() const { return m_run == Run::Idle; }
    bool offersConvert() const { return m_run != Run::Converting; }
    bool canStartRun() const { return m_run == Run::Idle; }
    bool canStop() const { return m_run == Run::Converting || m_listing; }

Q_SIGNALS:
    void changed();

private:
    void setRun(Run run);

    Run m_run = Run::Idle;
    bool m_adding = false;
    bool m_listing = false;
    bool m_closeRequested = false;
};
