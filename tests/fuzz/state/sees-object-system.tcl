if {[info commands ::oo::object] eq ""} {while 1 {}}
