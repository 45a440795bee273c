#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QByteArray;
class ReadThread;

// The generic byte-stream device: open flag, read thread and signals. The
// vendor-specific subclass adds the device calls.
class SerialDev : public QObject
{
    Q_OBJECT

public:
    explicit SerialDev(QObject *parent = nullptr);
    ~SerialDev() override;

    // Starts the read thread and emits opened().
    virtual bool open();
    // Stops the read thread (waiting at most 3000 ms) and emits closed() when
    // the device was open.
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

private:
    void stopReadThread();

    // Read threads that did not stop in time; each deletes itself once it
    // has ended.
    QList<QPointer<ReadThread>> strayThreads;
};
