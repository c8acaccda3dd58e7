#include "component_fixture.h"

namespace testing_support {

using namespace qor;

void ComponentTest::MakeComponent(const QORContextConfig& config) {
    // The old component goes before its context is replaced.
    component.Reset();
    ASSERT_EQ(QORCreateContext(config, &context), QOR_OK);
    component = QORPtr<QORVideoProcessorImpl>(new QORVideoProcessorImpl(context.Get()));
}

QOR_RESULT ComponentTest::Set(const wchar_t* name, qor_int64 value) {
    QORVariant v;
    QORVariantAssignInt64(&v, value);
    return component->SetProperty(name, v);
}

QOR_RESULT ComponentTest::Set(const wchar_t* name, const wchar_t* value) {
    QORVariant v;
    QORVariantAssignString(&v, value);
    return component->SetProperty(name, v);
}

QOR_RESULT ComponentTest::SetBool(const wchar_t* name, bool value) {
    QORVariant v;
    QORVariantAssignBool(&v, value);
    return component->SetProperty(name, v);
}

QOR_RESULT ComponentTest::SetDouble(const wchar_t* name, double value) {
    QORVariant v;
    QORVariantAssignDouble(&v, value);
    return component->SetProperty(name, v);
}

QORVariant ComponentTest::Get(const wchar_t* name) {
    QORVariant v;
    // The result code is dropped, so callers see only the variant.
    component->GetProperty(name, static_cast<QORVariantStruct*>(&v));
    return v;
}

}  // namespace testing_support
