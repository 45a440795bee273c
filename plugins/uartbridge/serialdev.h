#pragma once

#include <QObject>

class QByteArray;
class ReadThread;

// The generic byte-stream device: open flag, read thread and signals. The
// vendor-specific subclass adds the device calls.
class SerialDev : public QObject
{
    Q_OBJECT

public:
    explicit SerialDev(QObject *parent = nullptr);

    virtual bool open();
    virtual void close();
    virtual int write(const QByteArray &data) = 0;
    Q_INVOKABLE virtual void readData() = 0;
    virtual bool isOpen();
    virtual void setOpen(bool open);

Q_SIGNALS:
    void opened();
    void closed();
    void read(QByteArray data);

protected:
    bool deviceOpen = false;
    ReadThread *readThread = nullptr;
};
