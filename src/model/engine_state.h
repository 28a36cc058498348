#pragma once

class TROZedazi;

// Held while a template is loaded or a report copied: object constructors
// without an owner go to the band of BandIndex, or to Report itself for -1.
struct TKZLoadContext
{
    bool Loading = false;
    TROZedazi *Report = nullptr;
    int BandIndex = -1;
};

TKZLoadContext &LoadContext();

// Restores the previous context when the load or copy ends, also on exceptions.
class LoadContextScope
{
public:
    LoadContextScope(TROZedazi *report, int bandIndex);
    ~LoadContextScope();
    LoadContextScope(const LoadContextScope &) = delete;
    LoadContextScope &operator=(const LoadContextScope &) = delete;

private:
    TKZLoadContext m_saved;
};

// Set while the record loop formats pages; page-store readers and object
// preparation behave differently while it is set.
bool &FormattingInProgress();
