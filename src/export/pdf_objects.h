#pragma once

#include <QtGlobal>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class ExportFile;

// Writes the objects of a PDF file one after another straight to the export
// file and keeps only their offsets, so memory does not grow with the
// document. Object numbers are handed out first and may be written later
// (the page tree, fonts and resources at the end). Deflating and writing run
// on a thread of their own, a few objects behind the caller; a failure there
// is thrown by the caller's next call.
class PdfObjectWriter
{
public:
    explicit PdfObjectWriter(ExportFile &out);
    ~PdfObjectWriter();
    PdfObjectWriter(const PdfObjectWriter &) = delete;
    PdfObjectWriter &operator=(const PdfObjectWriter &) = delete;

    int Reserve();
    // A whole object: "n 0 obj" body "endobj".
    void Object(int number, std::string body);
    // A stream object, deflated; extra goes into its dictionary.
    void Stream(int number, std::string data, std::string extra = {});
    // Waits for the objects, then writes the cross-reference table and
    // trailer; every reserved number must have been written.
    void Finish(int root, int info);

private:
    struct Job
    {
        int number;
        bool stream;
        std::string data;
        std::string extra;
    };
    void Queue(Job job);
    void Work();
    void Write(const Job &job);
    void Put(std::string_view bytes);
    void RethrowFailure();

    ExportFile &m_out;
    int m_reserved = 0;
    // Only the worker touches these until it has ended.
    qint64 m_offset = 0;
    std::vector<qint64> m_offsets; // by number - 1; -1 while not written
    std::string m_deflated;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    size_t m_busy = 0; // the job the worker is writing
    bool m_closing = false;
    std::exception_ptr m_failure;
    std::thread m_worker;
};

// Appends numbers to PDF text: integers exactly, reals with at most three
// decimals and no exponent.
void AppendNumber(std::string &out, int value);
void AppendNumber(std::string &out, double value);
