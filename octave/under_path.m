function varargout = under_path (kernel, threads, fn)
  % fn () with SELVANE_KERNEL = KERNEL and SELVANE_NUM_THREADS = THREADS (an
  % empty value leaves the variable unset); both are restored afterwards.
  saved = {getenv('SELVANE_KERNEL'), getenv('SELVANE_NUM_THREADS')};
  unwind_protect
    assign_env ('SELVANE_KERNEL', kernel);
    assign_env ('SELVANE_NUM_THREADS', threads);
    [varargout{1:nargout}] = fn ();
  unwind_protect_cleanup
    assign_env ('SELVANE_KERNEL', saved{1});
    assign_env ('SELVANE_NUM_THREADS', saved{2});
  end_unwind_protect
end
