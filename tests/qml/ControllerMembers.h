#pragma once

#include <QHash>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <utility>

// Compares a stand-in object of the QML tests with the class it stands in for: every property,
// signal and function the stand-in declares must exist on the class with that name and, for
// signals and functions, one of its argument counts. A property whose class is known on both
// sides is compared the same way, member by member.
class ControllerMembers : public QObject {
    Q_OBJECT

public:
    // `real` is the class the stand-in replaces; `known` names the class behind each property
    // that is declared only as a QObject.
    ControllerMembers(const QMetaObject& real, QHash<QString, const QMetaObject*> known, QObject* parent = nullptr)
        : QObject(parent)
        , m_real(real)
        , m_known(std::move(known))
    {
    }

    // One line per member of `standIn` that the class lacks; `ownMembers` are the stand-in's test
    // machinery, which no caller in the interface reaches.
    Q_INVOKABLE QStringList missing(QObject* standIn, const QStringList& ownMembers) const
    {
        QStringList lines;
        if (standIn)
            compare(*standIn, m_real, QSet<QString>(ownMembers.cbegin(), ownMembers.cend()), QString(), &lines);
        return lines;
    }

private:
    struct Members {
        QHash<QString, const QMetaObject*> properties;
        QHash<QString, QSet<int>> signalArities;
        QHash<QString, QSet<int>> functionArities;
    };

    static Members membersOf(const QMetaObject& meta)
    {
        Members members;
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta.propertyCount(); ++i) {
            const QMetaProperty property = meta.property(i);
            members.properties.insert(QString::fromLatin1(property.name()), property.metaType().metaObject());
        }
        for (int i = QObject::staticMetaObject.methodCount(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            const QString name = QString::fromLatin1(method.name());
            if (method.methodType() == QMetaMethod::Signal)
                members.signalArities[name].insert(method.parameterCount());
            else if (method.access() == QMetaMethod::Public)
                members.functionArities[name].insert(method.parameterCount());
        }
        return members;
    }

    static QString arities(const QSet<int>& counts)
    {
        QList<int> sorted(counts.cbegin(), counts.cend());
        std::sort(sorted.begin(), sorted.end());
        QStringList parts;
        for (int count : std::as_const(sorted))
            parts.append(QString::number(count));
        return parts.join(QLatin1Char('/'));
    }

    void compare(const QObject& standIn, const QMetaObject& real, const QSet<QString>& own, const QString& prefix,
        QStringList* lines) const
    {
        const QMetaObject& fake = *standIn.metaObject();
        const Members wanted = membersOf(real);
        // The change signals a stand-in's property declarations bring along belong to the
        // properties, which are compared by name.
        QSet<QString> notifiers;
        for (int i = QObject::staticMetaObject.propertyCount(); i < fake.propertyCount(); ++i) {
            const QMetaProperty property = fake.property(i);
            if (property.hasNotifySignal())
                notifiers.insert(QString::fromLatin1(property.notifySignal().name()));
        }
        for (int i = QObject::staticMetaObject.propertyCount(); i < fake.propertyCount(); ++i) {
            const QMetaProperty property = fake.property(i);
            const QString name = QString::fromLatin1(property.name());
            if (own.contains(name))
                continue;
            if (!wanted.properties.contains(name)) {
                lines->append(QStringLiteral("property %1%2").arg(prefix, name));
                continue;
            }
            const QMetaObject* inner = wanted.properties.value(name);
            if (!inner || inner == &QObject::staticMetaObject)
                inner = m_known.value(prefix + name);
            QObject* value = property.read(&standIn).value<QObject*>();
            if (inner && value && value->metaObject() != inner && !value->metaObject()->inherits(inner))
                compare(*value, *inner, {}, prefix + name + QLatin1Char('.'), lines);
        }
        for (int i = QObject::staticMetaObject.methodCount(); i < fake.methodCount(); ++i) {
            const QMetaMethod method = fake.method(i);
            const QString name = QString::fromLatin1(method.name());
            if (own.contains(name))
                continue;
            const bool isSignal = method.methodType() == QMetaMethod::Signal;
            if (isSignal && notifiers.contains(name))
                continue;
            const QHash<QString, QSet<int>>& table = isSignal ? wanted.signalArities : wanted.functionArities;
            const QString kind = isSignal ? QStringLiteral("signal") : QStringLiteral("function");
            if (!table.contains(name)) {
                lines->append(QStringLiteral("%1 %2%3").arg(kind, prefix, name));
            } else if (!table.value(name).contains(method.parameterCount())) {
                lines->append(QStringLiteral("%1 %2%3 takes %4 arguments, not %5")
                                  .arg(kind, prefix, name, arities(table.value(name)))
                                  .arg(method.parameterCount()));
            }
        }
    }

    const QMetaObject& m_real;
    QHash<QString, const QMetaObject*> m_known;
};
