/*
 * Turns help documents into CHM bytes by running the external chmcmd compiler on sources written
 * to a temporary folder. compileHelpDocuments gives each document a numbered subfolder, has its
 * pages, attached files, optional contents list and project file written there, and then runs the
 * compilers a few at a time. Results are stored by the document's index. The first failure ends
 * the whole batch with false, and the temporary folder goes away when the function returns.
 */
#include "HelpFiles.h"

#include "Cp1251.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <deque>
#include <memory>

namespace democity {

namespace {

// chmcmd runs at most this many at a time.
constexpr int kParallel = 4;
constexpr int kTimeoutMs = 120000;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Missing folders are not created, so a name with a subfolder in it fails here unless that
    // subfolder already exists.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString contentsFile(const HelpDocument &doc)
{
    QString hhc = QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\n<HTML>\n<HEAD></HEAD>\n<BODY>\n"
                                 "<OBJECT type=\"text/site properties\">\n<param name=\"Window Styles\" value=\"0x800025\">\n"
                                 "</OBJECT>\n<UL>\n");
    for (const auto &[file, html] : doc.pages) {
        // The opening tag is 7 characters long: with it at 0 and the closing tag at 11, mid(7, 4)
        // takes the four characters between them. A page without a usable title is listed under
        // its file name.
        const int a = html.indexOf(QStringLiteral("<title>")), b = html.indexOf(QStringLiteral("</title>"));
        const QString title = a >= 0 && b > a ? html.mid(a + 7, b - a - 7) : file;
        // Both values go in with one arg() call, so a title that itself contains %2 is left as it
        // is.
        hhc += QStringLiteral("<LI><OBJECT type=\"text/sitemap\">\n<param name=\"Name\" value=\"%1\">\n<param name=\"Local\" value=\"%2\">\n</OBJECT>\n")
                   .arg(title, file);
    }
    hhc += QStringLiteral("</UL>\n</BODY>\n</HTML>\n");
    return hhc;
}

// Writes the document's sources into `folder`; the project file is "doc.hhp".
bool writeSources(const HelpDocument &doc, const QString &folder)
{
    // The compiled name must match the doc.chm that compileHelpDocuments reads back from the same
    // folder.
    QString hhp = QStringLiteral("[OPTIONS]\r\nCompatibility=1.1 or later\r\nCompiled file=doc.chm\r\n");
    if (doc.contents)
        hhp += QStringLiteral("Contents file=toc.hhc\r\n");
    // index.html is the start page of every document, so the pages handed in need one of that
    // name; none is made here.
    hhp += QStringLiteral("Default topic=index.html\r\nDisplay compile progress=No\r\nLanguage=0x419 Russian\r\nTitle=%1\r\n\r\n[FILES]\r\n")
               .arg(doc.title);
    for (const auto &[file, html] : doc.pages) {
        if (!writeFile(QDir(folder).filePath(file), cp1251::encode(html)))
            return false;
        hhp += file + QStringLiteral("\r\n");
    }
    // Attached files are written byte for byte, while the pages go through the CP1251 encoder.
    for (const auto &[file, bytes] : doc.files) {
        if (!writeFile(QDir(folder).filePath(file), bytes))
            return false;
        hhp += file + QStringLiteral("\r\n");
    }
    if (doc.contents && !writeFile(QDir(folder).filePath(QStringLiteral("toc.hhc")), cp1251::encode(contentsFile(doc))))
        return false;
    return writeFile(QDir(folder).filePath(QStringLiteral("doc.hhp")), cp1251::encode(hhp));
}

} // namespace

bool compileHelpDocuments(const std::vector<const HelpDocument *> &documents, std::vector<QByteArray> &out, QString &error)
{
    // Sized up front so that results can be stored by index. After a failure some entries may be
    // filled and the others empty.
    out.assign(documents.size(), QByteArray());
    if (documents.empty())
        return true;
    const QString chmcmd = QStandardPaths::findExecutable(QStringLiteral("chmcmd"));
    if (chmcmd.isEmpty()) {
        error = QStringLiteral("не найдена программа chmcmd (пакет fp-utils): справку и статьи не собрать");
        return false;
    }
    // Declared before the job queues, so on an early return the QProcess objects are destroyed
    // first, which ends compilers still running, and the folder is removed after them.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        error = QStringLiteral("не удалось создать временную папку для справки");
        return false;
    }
    struct Job {
        size_t index;
        QString folder;
        std::unique_ptr<QProcess> process;
    };
    std::deque<Job> waiting, running;
    for (size_t i = 0; i < documents.size(); ++i) {
        const QString folder = scratch.filePath(QStringLiteral("doc%1").arg(i));
        if (!QDir().mkpath(folder) || !writeSources(*documents[i], folder)) {
            error = QStringLiteral("не удалось записать исходные файлы документа «%1»").arg(documents[i]->title);
            return false;
        }
        waiting.push_back({i, folder, nullptr});
    }
    auto finish = [&](Job &job) {
        QProcess &p = *job.process;
        // The timeout counts from this wait, not from the moment the process was started.
        if (!p.waitForFinished(kTimeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            error = QStringLiteral("chmcmd не собрал документ «%1»: %2")
                        .arg(documents[job.index]->title, QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput()).trimmed());
            return false;
        }
        QFile chm(QDir(job.folder).filePath(QStringLiteral("doc.chm")));
        if (!chm.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("chmcmd не создал файл документа «%1»").arg(documents[job.index]->title);
            return false;
        }
        out[job.index] = chm.readAll();
        return !out[job.index].isEmpty();
    };
    // Fills the free slots, then waits for the oldest process. With six documents, 0 to 3 start, 0
    // is awaited, 4 starts, 1 is awaited, 5 starts, and the rest are awaited in turn.
    while (!waiting.empty() || !running.empty()) {
        while (!waiting.empty() && int(running.size()) < kParallel) {
            Job job = std::move(waiting.front());
            waiting.pop_front();
            job.process = std::make_unique<QProcess>();
            // The project file and the names inside it are relative, so the compiler has to run in
            // the document's own folder.
            job.process->setWorkingDirectory(job.folder);
            job.process->setProcessChannelMode(QProcess::MergedChannels);
            job.process->start(chmcmd, {QStringLiteral("doc.hhp")});
            if (!job.process->waitForStarted(kTimeoutMs)) {
                error = QStringLiteral("не удалось запустить chmcmd: %1").arg(job.process->errorString());
                return false;
            }
            running.push_back(std::move(job));
        }
        Job job = std::move(running.front());
        running.pop_front();
        if (!finish(job))
            return false;
    }
    return true;
}

} // namespace democity
