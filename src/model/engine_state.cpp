/*
 * Keeps process-wide load and formatting state in function-local statics. LoadContextScope saves
 * the load context and restores it on destruction, so nested scopes unwind in order.
 */
#include "model/engine_state.h"

TKZLoadContext &LoadContext()
{
    static TKZLoadContext context;
    return context;
}

LoadContextScope::LoadContextScope(TROZedazi *report, int bandIndex) : m_saved(LoadContext())
{
    LoadContext() = TKZLoadContext{true, report, bandIndex};
}

LoadContextScope::~LoadContextScope()
{
    LoadContext() = m_saved;
}

bool &FormattingInProgress()
{
    static bool formatting = false;
    return formatting;
}
