# A root object's namespace: its `my destroy` took the object system with it.
catch {[info object namespace ::oo::object]::my destroy}
catch {namespace eval [info object namespace ::oo::class] {my destroy}}
catch {::oo::Obj1::my destroy}
