// The component's property storage: every property lives in the root
// storage, converted between the host's variants and the framework's.
#include "videoprocessor/component_property_table.h"
#include "videoprocessor/component_trace.h"
#include "videoprocessor/variant_conversion.h"
#include "videoprocessor/video_processor.h"

namespace qor {

// The descriptions are built from the root storage, so they are taken only after the properties
// have been declared there. ValidateProperty and GetPropertyInfo see nothing but this list;
// without a root feature it is left as it was.
void QORVideoProcessorImpl::DeclareProperties() {
    if (!m_pFeature) return;
    DeclareComponentProperties(*m_pFeature, m_pBlt.Get());
    m_qorPropertyInfo = DescribeProperties(*m_pFeature);
}

// Finds the description by name and lets ValidatePropertyValue judge the value against it. A name
// without a description gives QOR_NOT_FOUND, which SetProperty passes on unchanged.
QOR_RESULT QORVideoProcessorImpl::ValidateProperty(const wchar_t* name, QORVariantStruct value,
                                                   QORVariantStruct* validated) {
    if (!name) {
        QOR_VP_TRACE_ASSERTION(L"invalid pointer : name");
        return QOR_INVALID_POINTER;
    }
    if (!validated) {
        QOR_VP_TRACE_ASSERTION(L"invalid pointer : pOutValidated");
        return QOR_INVALID_POINTER;
    }
    const QORPropertyInfo* info = nullptr;
    const QOR_RESULT found = GetPropertyInfo(name, &info);
    if (found != QOR_OK) {
        QOR_VP_TRACE_RESULT(found, (std::wstring(L"Property=") + name).c_str());
        return found;
    }
    return ValidatePropertyValue(*info, value, validated);
}

QOR_RESULT QORVideoProcessorImpl::SetProperty(const wchar_t* name, QORVariantStruct value) {
    QORVariant validatedValue;
    const QOR_RESULT validation = ValidateProperty(name, value, &validatedValue);
    if (validation != QOR_OK) {
        QOR_VP_TRACE_RESULT(validation, L"ValidateProperty(name, value, &validatedValue)");
        return validation;
    }
    // The type declared in the root storage decides the conversion, not the type the host happened
    // to pass.
    const oxa::OxaPropertyInfo* info = m_pFeature ? m_pFeature->GetPropertyInfo(name) : nullptr;
    if (!info) {
        QOR_VP_TRACE_ASSERTION(L"info != NULL");
        return QOR_INVALID_ARGUMENT;
    }
    oxa::OxaVariant oxaVariant;
    const QOR_RESULT converted = FromQORVariantToOxaVariant(validatedValue, info->type, oxaVariant);
    if (converted != QOR_OK) {
        QOR_VP_TRACE_RESULT(converted, L"FromQORVariantToOxaVariant(validatedValue, info->type, oxaVariant)");
        return converted;
    }
    if (m_pFeature->SetPropertyVariant(name, oxaVariant) != oxa::OxaResult::Ok) {
        QOR_VP_TRACE_ASSERTION(L"m_pFeature->SetPropertyVariant(name, oxaVariant) == OxaResult::Ok");
        return QOR_INVALID_ARGUMENT;
    }
    // Reached only after the value is stored, so an observer that reads the property back gets the
    // new value. A rejected value notifies nobody.
    NotifyPropertyChanged(name);
    return QOR_OK;
}

QOR_RESULT QORVideoProcessorImpl::GetProperty(const wchar_t* name, QORVariantStruct* out) {
    oxa::OxaVariant oxaVariant;
    if (!m_pFeature || !name || m_pFeature->GetPropertyVariant(name, &oxaVariant) != oxa::OxaResult::Ok) {
        QOR_VP_TRACE_ASSERTION(L"m_pFeature->GetPropertyVariant(name, &oxaVariant) == OxaResult::Ok");
        return QOR_INVALID_ARGUMENT;
    }
    // Tested after the lookup: an unknown name gives QOR_INVALID_ARGUMENT even when out is null as
    // well.
    if (!out) return QOR_INVALID_POINTER;
    QORVariant qorVariant;
    const QOR_RESULT converted = FromOxaVariantToQORVariant(oxaVariant, qorVariant);
    if (converted != QOR_OK) {
        QOR_VP_TRACE_RESULT(converted, L"FromOxaVariantToQORVariant(oxaVariant, qorVariant)");
        return converted;
    }
    // The old content of out is given up only now, so a failed lookup or conversion leaves it
    // untouched.
    QORVariantClear(out);
    *static_cast<QORVariantStruct*>(out) = qorVariant;
    // The plain struct copy above handed the content to out. Resetting the local without clearing
    // it leaves out as the single holder.
    QORVariantInit(&qorVariant);
    return QOR_OK;
}

QOR_RESULT QORVideoProcessorImpl::GetProperty(const wchar_t* name, qor_int32* out) {
    QORVariant value;
    const QOR_RESULT result = GetProperty(name, &value);
    // Narrows to 32 bits: a UInt32 property of 4294967295 is read as the int64 4294967295 and
    // arrives here as -1.
    if (result == QOR_OK && out) *out = static_cast<qor_int32>(QORVariantToInt64(value));
    return result;
}

QOR_RESULT QORVideoProcessorImpl::GetProperty(const wchar_t* name, bool* out) {
    QORVariant value;
    const QOR_RESULT result = GetProperty(name, &value);
    // On failure out keeps what the caller put there. ProcessFrame relies on this: its demo flag
    // starts as false and stays so when the property cannot be read.
    if (result == QOR_OK && out) *out = QORVariantToBool(value);
    return result;
}

bool QORVideoProcessorImpl::HasProperty(const wchar_t* name) { return m_pFeature && m_pFeature->HasProperty(name); }

qor_size QORVideoProcessorImpl::GetPropertyCount() { return m_pFeature ? m_pFeature->GetPropertyInfoCount() : 0; }

void QORVideoProcessorImpl::NotifyPropertyChanged(const wchar_t* name) {
    QORPropertyStorage* storage = this;
    Notify([&](QORPropertyStorageObserver* observer) { observer->OnPropertyChanged(storage, name); });
}

}  // namespace qor
