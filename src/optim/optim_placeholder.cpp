// The optimisation library; its units land here.
namespace staffomat {}
