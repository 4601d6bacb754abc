#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QMimeData;
class QWidget;

// The text of dropped data as a list of addresses: the links of a text/uri-list (a browser's
// link or tabs, a file manager's items), one a line, or else its plain text.
QString droppedAddressText(const QMimeData& data);

// Lets a widget take links and text dragged from a browser or a file manager: the drop is
// offered while accepting() says so, and textDropped() carries droppedAddressText of it.
class AddressDropTarget final : public QObject {
    Q_OBJECT
public:
    AddressDropTarget(QWidget* target, std::function<bool()> accepting);

Q_SIGNALS:
    void textDropped(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> m_accepting;
};
