/*
 * Holds the binders' common constructor and passes changes on to the model, if there is one.
 */
#include "interface/params/XParam.h"

#include "interface/params/IModelHost.h"

void MarkModified(IModelHost* model, bool noModify) {
    if (noModify || model == nullptr)
        return;
    model->MarkModified();
}

XParam::XParam(QObject* owner) : QObject(owner) {}
