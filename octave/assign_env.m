function assign_env (name, value)
  % Set environment variable NAME to VALUE, or remove it when VALUE is empty.
  if (isempty (value))
    unsetenv (name);
  else
    setenv (name, value);
  end
end
