proc p {} {catch p; catch p}; p
