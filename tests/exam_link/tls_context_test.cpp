// The TLS context's authorities, read by the very OpenSSL the link uses: a
// file that is missing, a folder, or holds no certificate is refused with a
// line that names it; one in a folder whose name has letters outside ASCII
// (a Chinese or German profile folder) is read.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "openssl_api.h"
#include "tls_context.h"

using namespace exam_link;

class TlsContextTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void authoritiesAreReadOrRefusedByName_data();
    void authoritiesAreReadOrRefusedByName();

private:
    QTemporaryDir m_folder;
    QString m_systemCertificate;
};

void TlsContextTest::initTestCase()
{
    QString error;
    QVERIFY2(openSslApi(&error), qPrintable(error));
    QVERIFY(m_folder.isValid());
    QDir(m_folder.path()).mkpath(QString::fromUtf8("考試 Prüfung"));
    QFile text(m_folder.filePath(QStringLiteral("text.pem")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a certificate\n");
    // Any authority will do for a file that can be read: one of the system's.
    const QStringList system = QDir(QStringLiteral("/etc/ssl/certs")).entryList({QStringLiteral("*.pem")});
    if (!system.isEmpty())
        m_systemCertificate = QStringLiteral("/etc/ssl/certs/") + system.constFirst();
}

void TlsContextTest::authoritiesAreReadOrRefusedByName_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("system");
    QTest::addColumn<QString>("problem");  // what the line says, after the name; empty: read
    const QString missing = m_folder.filePath(QStringLiteral("missing.pem"));
    const QString text = m_folder.filePath(QStringLiteral("text.pem"));
    QTest::newRow("--ca-file missing") << missing << "" << false << "cannot be read";
    QTest::newRow("--ca-file a folder") << m_folder.path() << "" << false << "cannot be read";
    QTest::newRow("--ca-file without a certificate") << text << "" << false << "holds no certificate";
    QTest::newRow("the system's file missing") << missing << "" << true << "cannot be read";
    QTest::newRow("the system's folder missing") << "" << m_folder.filePath(QStringLiteral("certs")) << true
                                                 << "holds no certificate";
    QTest::newRow("an authority in a folder named in Chinese and German")
        << m_folder.filePath(QString::fromUtf8("考試 Prüfung/ca.pem")) << "" << false << "";
}

void TlsContextTest::authoritiesAreReadOrRefusedByName()
{
    QFETCH(QString, file);
    QFETCH(QString, folder);
    QFETCH(bool, system);
    QFETCH(QString, problem);
    if (problem.isEmpty()) {
        if (m_systemCertificate.isEmpty())
            QSKIP("no authority in /etc/ssl/certs to copy");
        QFile::remove(file);
        QVERIFY(QFile::copy(m_systemCertificate, file));
    }
    QString said;
    const std::unique_ptr<TlsContext> context =
        TlsContext::make(*openSslApi(), QStringLiteral("exams.example.school"), 8883, {file, folder, system}, said);
    if (problem.isEmpty()) {
        QVERIFY2(context && context->get(), qPrintable(said));
        QVERIFY(said.isEmpty());
        QCOMPARE(context->userTrustFile(), file);
        return;
    }
    QVERIFY(!context);
    const QString named = file.isEmpty() ? folder : file;
    QVERIFY2(said.contains(named) && said.contains(problem), qPrintable(said));
}

QTEST_GUILESS_MAIN(TlsContextTest)
#include "tls_context_test.moc"
