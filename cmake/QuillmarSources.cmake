# Collects the sources of one folder tree: every .cpp, .h and .qrc below it.
function(quillmar_collect_sources out_var dir)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.qrc")
    set(${out_var} ${sources} PARENT_SCOPE)
endfunction()

# The Qt and standard headers that nearly every file includes, precompiled once per target.
function(quillmar_precompile_headers target)
    target_precompile_headers(${target} PRIVATE
        <QByteArray> <QDateTime> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QList> <QObject>
        <QString> <QUrl> <QUuid> <QVariant> <functional> <memory> <optional> <stdexcept> <variant> <vector>)
endfunction()
